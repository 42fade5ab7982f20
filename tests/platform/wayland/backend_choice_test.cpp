// Which backend a start uses, by the session's environment and --x11.

#include "platform/wayland/backend_choice.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Each case gives the --x11 flag and the two environment values handed to chooseBackend. A forced
// X11 always wins. Otherwise, a non-empty display name or a session type of "wayland" chooses
// Wayland, while an empty display name counts as unset.
struct ChoiceCase {
  const char* name;
  bool forceX11;
  const char* waylandDisplay;  // nullptr: unset
  const char* sessionType;
  Backend expected;
};
// Gives gtest the case's name to print in place of the struct's raw bytes.
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class Choice : public testing::TestWithParam<ChoiceCase> {};

// The generator names each instance after its case, e.g.
// Sessions/Choice.FollowsTheSession/NothingSaid.
INSTANTIATE_TEST_SUITE_P(
    Sessions, Choice,
    testing::Values(ChoiceCase{"WaylandDisplay", false, "wayland-0", nullptr, Backend::Wayland},
                    ChoiceCase{"WaylandSessionType", false, nullptr, "wayland", Backend::Wayland},
                    ChoiceCase{"BothSaidWayland", false, "wayland-1", "wayland", Backend::Wayland},
                    ChoiceCase{"X11Session", false, nullptr, "x11", Backend::X11},
                    ChoiceCase{"NothingSaid", false, nullptr, nullptr, Backend::X11},
                    ChoiceCase{"EmptyWaylandDisplay", false, "", "tty", Backend::X11},
                    ChoiceCase{"ForcedX11InWayland", true, "wayland-0", "wayland", Backend::X11},
                    ChoiceCase{"ForcedX11InX11", true, nullptr, "x11", Backend::X11}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(Choice, FollowsTheSession) {
  const ChoiceCase& c = GetParam();
  EXPECT_EQ(chooseBackend(c.forceX11, c.waylandDisplay, c.sessionType), c.expected);
}

// key is what waylandDisplayKey must return when the environment holds waylandDisplay. A path keys
// by its last part, and characters such as the space and "*" become underscores.
struct KeyCase {
  const char* name;
  const char* waylandDisplay;
  const char* key;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class Key : public testing::TestWithParam<KeyCase> {};

INSTANTIATE_TEST_SUITE_P(
    Displays, Key,
    testing::Values(KeyCase{"SocketName", "wayland-1", "wayland-1"},
                    KeyCase{"PathKeysByItsLastPart", "/run/user/1000/wayland-2", "wayland-2"},
                    KeyCase{"UnsetIsTheDefault", nullptr, "wayland-0"},
                    KeyCase{"OddCharactersBecomeUnderscores", "my display*", "my_display_"}),
    [](const auto& info) { return std::string(info.param.name); });

// waylandDisplayKey reads the environment itself, so the test sets WAYLAND_DISPLAY and afterwards
// restores the process-wide value. The old value is copied into kept because setenv may overwrite
// the storage that getenv's pointer points into. EXPECT, not ASSERT, is used so the restore always
// runs.
TEST_P(Key, IsPartOfAFileName) {
  const KeyCase& c = GetParam();
  const char* saved = std::getenv("WAYLAND_DISPLAY");
  const std::string kept = saved ? saved : "";
  if (c.waylandDisplay) {
    setenv("WAYLAND_DISPLAY", c.waylandDisplay, 1);
  } else {
    unsetenv("WAYLAND_DISPLAY");
  }
  EXPECT_EQ(waylandDisplayKey(), c.key);
  if (saved) {
    setenv("WAYLAND_DISPLAY", kept.c_str(), 1);
  } else {
    unsetenv("WAYLAND_DISPLAY");
  }
}

}  // namespace
