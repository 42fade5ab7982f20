/*
 * Runs the shared display contract checks against the Win32 display wrapper. It also checks that
 * the primary is found under the first display name and that its width equals the screen width the
 * system reports.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/contract/displays_contract.h"
#include "platform/win32/win32_displays.h"

namespace {

TEST(Win32Displays, ThePrimaryIsTheFirstDisplayAndListsItsCurrentMode) {
  Win32Displays displays;
  DisplayDevice primary;
  ASSERT_TRUE(displayscontract::findPrimary(displays, primary));
  EXPECT_STREQ(primary.name, "\\\\.\\DISPLAY1");
  // SM_CXSCREEN is the primary screen's width in pixels, so it must equal the width the wrapper
  // reports.
  EXPECT_EQ(displays.primarySize().width, GetSystemMetrics(SM_CXSCREEN));
  displayscontract::expectThePrimaryListsItsCurrentMode(displays, "\\\\.\\DISPLAY9");
}

// scripts/test-windows gives the X screen more sizes, so Wine changes modes.
TEST(Win32Displays, ADynamicChangeIsUndoneByTheGlobalApply) {
  Win32Displays displays;
  displayscontract::expectADynamicChangeIsUndoneByTheGlobalApply(displays);
}

TEST(Win32Displays, AStoredChangeWaitsForTheGlobalApply) {
  Win32Displays displays;
  displayscontract::expectAStoredChangeWaitsForTheGlobalApply(displays);
}

}  // namespace
