#include "platform/x11/xtest_synthetic_input.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "own_xvfb.h"
#include "platform/x11/event_pump.h"
#include "platform/x11/xi2_raw_input.h"

namespace {

struct Key {
  std::uintptr_t message;
  std::uint32_t virtualKey;
  friend bool operator==(const Key&, const Key&) = default;
};

constexpr std::uint32_t kVkLeftControl = 0xA2;

// The pointer-location ring is shown by a tap of Control from the tracking thread.
TEST(XtestSyntheticInputTest, AControlTapFromAnotherThreadIsSeenAsTyped) {
  Xi2RawInput raw;
  std::vector<Key> keys;
  ASSERT_TRUE(raw.watchKeys([&](std::uintptr_t m, const KeyboardHookRecord& r) {
    keys.push_back({m, r.virtualKey});
  }));
  XtestSyntheticInput input;
  ASSERT_TRUE(input.ok());
  std::thread tapper([&] {
    input.sendKey(kVkControl, false);
    input.sendKey(kVkControl, true);
  });
  tapper.join();
  ASSERT_TRUE(pumpUntil(raw, [&] { return keys.size() >= 2; }));
  EXPECT_EQ(keys, (std::vector<Key>{{kMsgKeyDown, kVkLeftControl}, {kMsgKeyUp, kVkLeftControl}}));
}

TEST(XtestSyntheticInputTest, WithoutAServerNothingIsSent) {
  XtestSyntheticInput input(":4093");
  EXPECT_FALSE(input.ok());
  EXPECT_EQ(input.error(), "cannot open the X display :4093");
  input.sendKey(kVkControl, false);
}

// A request of an extension the server lacks would end the connection.
TEST(XtestSyntheticInputTest, WithoutXtestNothingIsSent) {
  OwnXvfb server({"-extension", "XTEST"});
  ASSERT_FALSE(server.display().empty());
  XtestSyntheticInput input(server.display().c_str());
  EXPECT_FALSE(input.ok());
  EXPECT_EQ(input.error(), "the X server lacks XTEST");
  input.sendKey(kVkControl, false);
}

}  // namespace
