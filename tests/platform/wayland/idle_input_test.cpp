// Input on Wayland as the compositor's idle notification tells it: reports
// while the user is at the seat, none once the compositor says idle, and one
// at once at the next key (typed through a virtual keyboard with wtype).

#include "platform/wayland/idle_input.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <functional>

namespace {

using namespace std::chrono_literals;

// Generous: only a fault runs into it.
constexpr auto kLong = 10s;
// Short, so that the compositor says idle soon.
constexpr auto kTestIdleTimeout = 200ms;

// Dispatches what the input has to say until `done` or the time is up.
bool dispatchUntil(IdleInput& input, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kLong;
  while (!done()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left <= 0ms) return false;
    pollfd p{input.fd(), POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) == 1) input.dispatch();
  }
  return true;
}

class IdleInputTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no Wayland session (run under scripts/with-sway)";
  }
};

TEST_F(IdleInputTest, ReportsWhileTheUserIsThereAndTheFirstKeyAfterAPause) {
  IdleInput input(kTestIdleTimeout);
  ASSERT_TRUE(input.ok()) << input.error();
  EXPECT_GE(input.fd(), 0);
  int moves = 0;
  ASSERT_TRUE(input.watchMouse([&](std::uintptr_t message, const MouseHookRecord&) {
    EXPECT_EQ(message, kMsgMouseMove);
    ++moves;
  }));
  EXPECT_TRUE(input.watchKeys([](std::uintptr_t, const KeyboardHookRecord&) { ADD_FAILURE() << "the mouse hook hears it"; }));
  EXPECT_FALSE(input.grabHotKey(kModAlt, 'C', [] {})) << "no global grab on Wayland";

  EXPECT_TRUE(input.active()) << "just started";
  ASSERT_TRUE(dispatchUntil(input, [&] { return !input.active(); })) << "the compositor never said idle";
  const int beforeTheKey = moves;

  ASSERT_EQ(std::system("wtype a"), 0);
  ASSERT_TRUE(dispatchUntil(input, [&] { return moves > beforeTheKey; })) << "the key was not reported";
  EXPECT_TRUE(input.active());
  EXPECT_EQ(moves, beforeTheKey + 1);
  ASSERT_TRUE(dispatchUntil(input, [&] { return !input.active(); })) << "idle again after the key";
}

TEST_F(IdleInputTest, OnlyTheKeyboardHookWatchingHearsTheKeys) {
  IdleInput input(kTestIdleTimeout);
  ASSERT_TRUE(input.ok()) << input.error();
  int keys = 0;
  ASSERT_TRUE(input.watchKeys([&](std::uintptr_t message, const KeyboardHookRecord&) {
    EXPECT_EQ(message, kMsgKeyDown);
    ++keys;
  }));
  ASSERT_TRUE(dispatchUntil(input, [&] { return !input.active(); }));
  const int beforeTheKey = keys;
  ASSERT_EQ(std::system("wtype b"), 0);
  ASSERT_TRUE(dispatchUntil(input, [&] { return keys > beforeTheKey; }));
}

}  // namespace
