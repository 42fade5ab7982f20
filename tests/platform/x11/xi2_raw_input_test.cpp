#include "platform/x11/xi2_raw_input.h"

#include <gtest/gtest.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <ostream>
#include <vector>

#include "extension_hiding_proxy.h"
#include "own_xvfb.h"
#include "platform/x11/event_pump.h"

namespace {

struct MouseEvent {
  std::uintptr_t message;
  int x;
  int y;
  std::uint32_t mouseData;
  friend bool operator==(const MouseEvent&, const MouseEvent&) = default;
  friend std::ostream& operator<<(std::ostream& out, const MouseEvent& e) {
    return out << std::hex << e.message << std::dec << " (" << e.x << ", " << e.y << ") " << std::hex
               << e.mouseData << std::dec;
  }
};

struct KeyEvent {
  std::uintptr_t message;
  std::uint32_t virtualKey;
  std::uint32_t scanCode;
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
  friend std::ostream& operator<<(std::ostream& out, const KeyEvent& e) {
    return out << std::hex << e.message << " vk " << e.virtualKey << " scan " << e.scanCode << std::dec;
  }
};

constexpr std::uint32_t kVkC = 'C';
constexpr std::uint32_t kVkLeftAlt = 0xA4;

class Xi2RawInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(input.ok()) << input.error();
    ASSERT_TRUE(input.watchMouse([this](std::uintptr_t m, const MouseHookRecord& r) {
      mouse.push_back({m, r.x, r.y, r.mouseData});
    }));
    ASSERT_TRUE(input.watchKeys([this](std::uintptr_t m, const KeyboardHookRecord& r) {
      keys.push_back({m, r.virtualKey, r.scanCode});
    }));
  }

  // Delivers until the mouse or key events end with `last`.
  template <typename Event>
  bool until(const std::vector<Event>& events, const Event& last) {
    return pumpUntil(input, [&] { return !events.empty() && events.back() == last; });
  }

  Xi2RawInput input;
  std::vector<MouseEvent> mouse;
  std::vector<KeyEvent> keys;
};

// A warp of the pointer is no input (it reaches no hook on Windows either): the
// moves here come through XTest, as a device's would.
TEST_F(Xi2RawInputTest, PointerMovesArriveWithTheirDesktopPosition) {
  ASSERT_TRUE(xdotool("mousemove 300 100 mousemove_relative 21 23"));
  EXPECT_TRUE(until(mouse, {kMsgMouseMove, 321, 123, 0}));
}

// A popup menu grabs the pointer while it is open: the moves still count.
TEST_F(Xi2RawInputTest, MovesArriveWhileAnotherClientGrabsThePointer) {
  XcbConnection menu;
  auto grab = xcb_grab_pointer_reply(
      menu.get(),
      xcb_grab_pointer(menu.get(), 0, menu.root(), XCB_EVENT_MASK_POINTER_MOTION,
                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                       XCB_CURRENT_TIME),
      nullptr);
  ASSERT_NE(grab, nullptr);
  EXPECT_EQ(grab->status, XCB_GRAB_STATUS_SUCCESS);
  std::free(grab);
  ASSERT_TRUE(xdotool("mousemove 300 100 mousemove_relative 5 6"));
  EXPECT_TRUE(until(mouse, {kMsgMouseMove, 305, 106, 0}));
}

// A fast mouse reports a thousand moves a second: they are not a thousand
// round trips to ask where the pointer went, but one question out at a time.
TEST_F(Xi2RawInputTest, ABurstOfMovesAsksWhereThePointerWentOnceOrTwice) {
  XcbConnection device;
  constexpr int kMoves = 50;
  for (int i = 1; i <= kMoves; ++i) {
    xcb_test_fake_input(device.get(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, device.root(),
                        static_cast<std::int16_t>(100 + i), 200, 0);
  }
  // Once the server has answered this, every move has been sent on.
  std::free(xcb_get_input_focus_reply(device.get(), xcb_get_input_focus(device.get()), nullptr));
  ASSERT_TRUE(until(mouse, {kMsgMouseMove, 100 + kMoves, 200, 0}));
  EXPECT_LE(mouse.size(), 2u);
}

struct WheelCase {
  const char* button;
  std::uintptr_t message;
  std::uint32_t mouseData;
  const char* why;
};

TEST_F(Xi2RawInputTest, WheelButtonsAreNotchesOfTheirWheel) {
  const WheelCase cases[] = {
      {"4", kMsgMouseWheel, 0x00780000, "up: away from the user, +120"},
      {"5", kMsgMouseWheel, 0xFF880000, "down: towards the user, -120"},
      {"6", kMsgMouseHWheel, 0xFF880000, "left: -120"},
      {"7", kMsgMouseHWheel, 0x00780000, "right: +120"},
  };
  ASSERT_TRUE(xdotool("mousemove 30 40 mousemove_relative 10 10"));
  ASSERT_TRUE(until(mouse, {kMsgMouseMove, 40, 50, 0}));
  for (const WheelCase& c : cases) {
    mouse.clear();
    // The move after the click shows that its release brought nothing. The
    // pointer is where it is when the events are dispatched: (41, 50) for all
    // or (40, 50) for the notch.
    ASSERT_TRUE(xdotool(std::string("click ") + c.button + " mousemove_relative 1 0"));
    ASSERT_TRUE(until(mouse, {kMsgMouseMove, 41, 50, 0})) << c.why;
    ASSERT_EQ(mouse.size(), 2u) << c.why;
    EXPECT_EQ(mouse[0].message, c.message) << c.why;
    EXPECT_EQ(mouse[0].mouseData, c.mouseData) << c.why;
    ASSERT_TRUE(xdotool("mousemove_relative -- -1 0"));
    ASSERT_TRUE(until(mouse, {kMsgMouseMove, 40, 50, 0}));
  }
}

TEST_F(Xi2RawInputTest, ButtonClicksArriveAsDownAndUp) {
  ASSERT_TRUE(xdotool("mousemove 7 9 click 1 click 3"));
  ASSERT_TRUE(until(mouse, {kMsgRButtonUp, 7, 9, 0}));
  const std::vector<MouseEvent> clicks(mouse.end() - 4, mouse.end());
  EXPECT_EQ(clicks, (std::vector<MouseEvent>{{kMsgLButtonDown, 7, 9, 0},
                                             {kMsgLButtonUp, 7, 9, 0},
                                             {kMsgRButtonDown, 7, 9, 0},
                                             {kMsgRButtonUp, 7, 9, 0}}));
}

// Scan codes are the PC set's, as on Windows: A 0x1E, C 0x2E, left Alt 0x38.
TEST_F(Xi2RawInputTest, KeysArriveAsVirtualKeysAndScanCodes) {
  ASSERT_TRUE(xdotool("key a"));
  ASSERT_TRUE(until(keys, {kMsgKeyUp, 'A', 0x1E}));
  EXPECT_EQ(keys, (std::vector<KeyEvent>{{kMsgKeyDown, 'A', 0x1E}, {kMsgKeyUp, 'A', 0x1E}}));
}

TEST_F(Xi2RawInputTest, KeysTypedWithAltAreSystemKeys) {
  ASSERT_TRUE(xdotool("keydown alt keydown c keyup c keyup alt"));
  ASSERT_TRUE(until(keys, {kMsgKeyUp, kVkLeftAlt, 0x38}));
  // xdotool lets go of Alt once more for its second keysym (Meta) on that key.
  ASSERT_GE(keys.size(), 4u);
  EXPECT_EQ(std::vector<KeyEvent>(keys.begin(), keys.begin() + 4),
            (std::vector<KeyEvent>{{kMsgSysKeyDown, kVkLeftAlt, 0x38},
                                   {kMsgSysKeyDown, kVkC, 0x2E},
                                   {kMsgSysKeyUp, kVkC, 0x2E},
                                   {kMsgKeyUp, kVkLeftAlt, 0x38}}));
}

TEST_F(Xi2RawInputTest, AnEmptyHandlerStopsTheDelivery) {
  ASSERT_TRUE(input.watchKeys({}));
  ASSERT_TRUE(xdotool("key a mousemove 1 2 mousemove_relative 10 10"));
  ASSERT_TRUE(until(mouse, {kMsgMouseMove, 11, 12, 0}));
  EXPECT_TRUE(keys.empty());
}

// Alt+C fires whatever the lock keys say.
TEST_F(Xi2RawInputTest, TheHotKeyFiresWithAndWithoutLockKeys) {
  int pressed = 0;
  ASSERT_TRUE(input.grabHotKey(kModAlt, kVkC, [&] { ++pressed; }));
  for (const char* lock : {"", "Caps_Lock", "Num_Lock", "Caps_Lock"}) {
    if (*lock) {
      ASSERT_TRUE(xdotool(std::string("key ") + lock));
    }
    const int before = pressed;
    ASSERT_TRUE(xdotool("key alt+c"));
    EXPECT_TRUE(pumpUntil(input, [&] { return pressed == before + 1; })) << "after " << lock;
  }
  ASSERT_TRUE(xdotool("key Num_Lock"));
  input.ungrabHotKey(kModAlt, kVkC);
}

TEST_F(Xi2RawInputTest, AHotKeyHeldByAnotherClientIsRefusedUntilReleased) {
  Xi2RawInput other;
  ASSERT_TRUE(input.grabHotKey(kModAlt, kVkC, [] {}));
  EXPECT_FALSE(other.grabHotKey(kModAlt, kVkC, [] {}));
  input.ungrabHotKey(kModAlt, kVkC);
  EXPECT_TRUE(other.grabHotKey(kModAlt, kVkC, [] {}));
}

TEST_F(Xi2RawInputTest, ACombinationItCannotGrabIsRefused) {
  struct Case {
    std::uint32_t modifiers;
    std::uint32_t virtualKey;
    const char* why;
  };
  const Case cases[] = {
      {0x0002, kVkC, "Control: a modifier the port does not name"},
      {kModAlt, 0xFF, "a virtual key no key types"},
  };
  for (const Case& c : cases) EXPECT_FALSE(input.grabHotKey(c.modifiers, c.virtualKey, [] {})) << c.why;
}

// A server without XInput 2: the input cannot be watched, but Alt+C is a
// plain key grab.
TEST(Xi2RawInputWithoutXInputTest, TheHotKeyStillFires) {
  OwnXvfb server({});
  ASSERT_FALSE(server.display().empty());
  ExtensionHidingProxy proxy(server.display(), "XInputExtension");
  ASSERT_FALSE(proxy.display().empty());
  Xi2RawInput input(proxy.display().c_str());
  ASSERT_TRUE(input.ok()) << input.error();
  EXPECT_FALSE(input.rawEvents());
  EXPECT_FALSE(input.watchMouse([](std::uintptr_t, const MouseHookRecord&) {}));
  EXPECT_FALSE(input.watchKeys([](std::uintptr_t, const KeyboardHookRecord&) {}));
  int pressed = 0;
  ASSERT_TRUE(input.grabHotKey(kModAlt, kVkC, [&] { ++pressed; }));
  ASSERT_EQ(std::system(("DISPLAY=" + server.display() + " xdotool key alt+c").c_str()), 0);
  EXPECT_TRUE(pumpUntil(input, [&] { return pressed == 1; }));
}

TEST(Xi2RawInputWithoutServerTest, HasNoDescriptorAndRefusesToWatch) {
  Xi2RawInput input(":4093");
  EXPECT_FALSE(input.ok());
  EXPECT_EQ(input.error(), "cannot open the X display :4093");
  EXPECT_EQ(input.fd(), -1);
  EXPECT_FALSE(input.watchMouse([](std::uintptr_t, const MouseHookRecord&) {}));
  EXPECT_FALSE(input.grabHotKey(kModAlt, kVkC, [] {}));
}

}  // namespace
