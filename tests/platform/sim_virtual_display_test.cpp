// The sim's virtual display follows the rules every backend's does.

#include <gtest/gtest.h>

#include "platform/contract/virtual_display_contract.h"
#include "platform/sim/sim_displays.h"

namespace {

TEST(SimVirtualDisplay, AttachesAtTheGlobalApply) {
  SimDisplays d;
  displayscontract::expectTheVirtualDisplayAttachesAtTheGlobalApply(d);
}

TEST(SimVirtualDisplay, Refusals) {
  SimDisplays d;
  displayscontract::expectTheRefusals(d);
}

}  // namespace
