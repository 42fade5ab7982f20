// The layout record's text: written and read back as it was, and refused
// where it is not what formatSnapshot writes.

#include "platform/x11/layout_snapshot.h"

#include <gtest/gtest.h>

namespace {

// A snapshot that sets every field. eDP-1 and HDMI-1 are on, and DP-2 is off with default values.
// One mode name holds '%' and a line end, to exercise escaping.
LayoutSnapshot twoOutputs() {
  LayoutSnapshot l;
  l.token = "0123456789abcdef";
  l.width = 3840;
  l.height = 1200;
  l.primary = "HDMI-1";
  l.monitor = "KELVARO-1";
  l.modes = {71, 72, 0x1a5};
  SnapshotOutput laptop;
  laptop.name = "eDP-1";
  laptop.on = true;
  laptop.crtc = 63;
  laptop.mode = 72;
  laptop.modeName = "1920x1080";
  laptop.width = 1920;
  laptop.height = 1080;
  laptop.x = 0;
  laptop.y = 120;
  laptop.offers = {72};
  SnapshotOutput monitor;
  monitor.name = "HDMI-1";
  monitor.on = true;
  monitor.crtc = 64;
  monitor.mode = 71;
  monitor.modeName = "1920x1200 %odd\nname";
  monitor.width = 1920;
  monitor.height = 1200;
  monitor.x = 1920;
  monitor.y = 0;
  monitor.rotation = 2;  // left
  // RandR transforms are 16.16 fixed point: 98304 / 65536 = 1.5 on both axes, and 65536 = 1.0.
  monitor.transform = {98304, 0, 0, 0, 98304, 0, 0, 0, 65536};
  monitor.filter = "bilinear";
  monitor.offers = {71, 0x1a5};
  SnapshotOutput off;
  off.name = "DP-2";
  l.outputs = {laptop, monitor, off};
  return l;
}

TEST(LayoutSnapshotTest, ReadsBackWhatItWrote) {
  const LayoutSnapshot written = twoOutputs();
  const std::string text = formatSnapshot(written);
  // The name is written escaped, so its raw form with the line end never appears in the text. The
  // refusal cases below show '%' written as %25.
  EXPECT_EQ(text.find("%odd\nname"), std::string::npos) << "a line end in a name is escaped";
  LayoutSnapshot read;
  std::string error;
  ASSERT_TRUE(parseSnapshot(text, read, error)) << error << "\n" << text;
  EXPECT_EQ(read, written);
}

TEST(LayoutSnapshotTest, DescribesTheScreenThePrimaryAndEachOutput) {
  // Only a non-default rotation and a transform are mentioned; an output that is off is shown just
  // as "off".
  EXPECT_EQ(describeSnapshot(twoOutputs()),
            "screen 3840x1200; primary HDMI-1; output eDP-1 1920x1080+0+120; "
            "output HDMI-1 1920x1200+1920+0 rotation 2 transformed; output DP-2 off");
}

// Each case replaces from with to in the good text, and error is the exact message expected.
struct Refused {
  const char* why;
  std::string from;  // in the written text
  std::string to;
  const char* error;
};

TEST(LayoutSnapshotTest, RefusesWhatItDidNotWrite) {
  const std::string good = formatSnapshot(twoOutputs());
  const Refused cases[] = {
      {"another file", "kelvaro display layout 1", "kelvaro display layout 2", "line 1: not a layout record"},
      {"no token", "token 0123456789abcdef\n", "", "no token"},
      {"a second token", "screen", "token again\nscreen", "line 3: token"},
      {"a screen of no size", "screen 3840 1200", "screen 0 1200", "line 3: screen"},
      {"a word for a number", "modes 71 72", "modes 71 seventy", "line 6: modes"},
      {"a number glued to a word", "offers 72\n", "offers 72x\n", "line 12: offers"},
      {"a place beyond the protocol's", "1920 1080 0 120", "1920 1080 0 40000", "line 8: on"},
      {"an unknown key", "filter bilinear", "filtre bilinear", "line 17: an unknown key"},
      {"a broken escape", "%25odd", "%2Xodd", "line 15: mode-name"},
      {"a cut-off record", "DP-2\noffers \n", "DP-2\noffers ", "line 20: no line end"},
  };
  for (const Refused& c : cases) {
    std::string text = good;
    // Only the first occurrence is replaced. The assert catches a change in the format, which
    // would otherwise leave the text valid and the case meaningless.
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.why;
    text.replace(at, c.from.size(), c.to);
    LayoutSnapshot read;
    std::string error;
    EXPECT_FALSE(parseSnapshot(text, read, error)) << c.why;
    EXPECT_EQ(error, c.error) << c.why;
  }
  LayoutSnapshot read;
  std::string error;
  // A lone output line with no header is refused.
  EXPECT_FALSE(parseSnapshot("on 63 72 1920 1080 0 0 1\n", read, error));
}

}  // namespace
