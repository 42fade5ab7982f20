// The record of the layout found, against the X server: written before the
// first change, brought back by a start after a kill, dropped when it belongs
// to an earlier server, and never read or written through a link.

#include "platform/x11/layout_record.h"

#include <gmock/gmock.h>
#include <unistd.h>
#include <xcb/randr.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/x11/layout_snapshot.h"
#include "platform/x11/randr_displays.h"
#include "platform/x11/randr_layout.h"
#include "platform/x11/randr_monitors.h"
#include "platform/x11/xcb_reply.h"
#include "support/sim_session.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

// The monitor the program adds carries this name, and the tests look it up by it.
constexpr const char* kMonitor = RandrDisplays::kExtensionName;

// A missing file reads as an empty string.
std::string readText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class LayoutRecordTest : public testing::Test {
 protected:
  // found_ holds the layout before the test, and TearDown restores it, so a failed test still
  // leaves the server as it found it. The record lives in a directory named after the process id.
  void SetUp() override {
    ASSERT_TRUE(x_.ok());
    ASSERT_TRUE(readLayout(x_, kMonitor, found_));
    ASSERT_FALSE(found_.outputs.empty());
    dir_ = fs::temp_directory_path() / ("layout-record-test-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    path_ = layoutRecordPath(dir_.string());
  }
  void TearDown() override {
    // Runs even when a test stopped early, so no test's layout change reaches the next test.
    restoreLayout(x_, found_);
    fs::remove_all(dir_);
  }

  LayoutSnapshot now() {
    LayoutSnapshot layout;
    EXPECT_TRUE(readLayout(x_, kMonitor, layout));
    return layout;
  }
  bool monitorShown() {
    MonitorRegion region;
    // True when a RandR monitor of kMonitor's name exists on the root.
    return findMonitor(x_.get(), x_.root(), kMonitor, region);
  }
  // What the server keeps for the record: its token on the root window.
  bool tokenOnServer() {
    // The atom name includes the uid, so each user's record has its own token property.
    const std::string name = "_KELVARO_LAYOUT_RECORD_" + std::to_string(getuid());
    // only_if_exists is 1, so the atom is not created. An atom never interned gives XCB_ATOM_NONE,
    // which means no token.
    const XcbReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        x_.get(), xcb_intern_atom(x_.get(), 1, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE) return false;
    const XcbReply<xcb_get_property_reply_t> property(xcb_get_property_reply(
        x_.get(), xcb_get_property(x_.get(), 0, x_.root(), atom->atom, XCB_ATOM_ANY, 0, 16), nullptr));
    // Only the property's presence matters: a type other than NONE means it is set.
    return property && property->type != XCB_ATOM_NONE;
  }
  // A mode of the test's own, offered by the first output, as a mode switch
  // that adds the panel's size does.
  void addMode(const std::string& name) {
    // A 1024x768 mode whose totals equal its size; the other timing fields stay zero.
    xcb_randr_mode_info_t info{};
    info.width = 1024;
    info.height = 768;
    info.htotal = 1024;
    info.vtotal = 768;
    info.name_len = static_cast<std::uint16_t>(name.size());
    const XcbReply<xcb_randr_create_mode_reply_t> mode(xcb_randr_create_mode_reply(
        x_.get(), xcb_randr_create_mode(x_.get(), x_.root(), info, info.name_len, name.c_str()), nullptr));
    ASSERT_TRUE(mode);
    const XcbReply<xcb_randr_get_screen_resources_current_reply_t> res(xcb_randr_get_screen_resources_current_reply(
        x_.get(), xcb_randr_get_screen_resources_current(x_.get(), x_.root()), nullptr));
    ASSERT_TRUE(res);
    // The mode is added to the first output of the current resources, and the request is checked,
    // so a refusal fails the test.
    const xcb_randr_output_t output = xcb_randr_get_screen_resources_current_outputs(res.get())[0];
    ASSERT_FALSE(XcbReply<xcb_generic_error_t>(
        xcb_request_check(x_.get(), xcb_randr_add_output_mode_checked(x_.get(), output, mode->mode))));
  }

  // Declared before x_, so it is constructed first and destroyed last.
  SimSession session_;  // the log the displays write to, as the program's
  XcbConnection x_;
  LayoutSnapshot found_;
  fs::path dir_;
  std::string path_;
};

TEST_F(LayoutRecordTest, AStartAfterAKillBringsBackTheLayoutFound) {
  LayoutRecord record(path_);
  // The record is written here, before any change, so it holds found_.
  ASSERT_TRUE(record.saveOnce(x_, kMonitor));
  const std::string written = readText(path_);
  RandrDisplays program;  // changes the layout as the program does
  DisplayMode mirror;
  mirror.fields = DisplayMode::kPelsWidth | DisplayMode::kPelsHeight;
  mirror.pelsWidth = 800;
  mirror.pelsHeight = 600;
  // The primary goes to 800x600, then the monitor is placed to its right at x=800, which makes the
  // monitor appear.
  ASSERT_EQ(program.changePrimary(mirror), kDisplayChangeSuccessful);
  DisplayMode extension = mirror;
  extension.fields |= DisplayMode::kPosition;
  extension.positionX = 800;
  ASSERT_EQ(program.changeDevice(kMonitor, extension, kChangeUpdateRegistry), kDisplayChangeSuccessful);
  // An extra offered mode, so the restore must also take back the output's offered modes.
  addMode("kelvaro-record-test");
  ASSERT_TRUE(record.saveOnce(x_, kMonitor));
  EXPECT_EQ(readText(path_), written) << "a run records the layout it found once";
  ASSERT_TRUE(monitorShown());
  ASSERT_NE(now(), found_);

  // Killed: the record stays, and the next start finds it.
  const std::string said = RestoreLeftLayout(x_, path_);
  EXPECT_THAT(said, HasSubstr("restored the layout it found: " + describeSnapshot(found_)));
  // The report has no "but", so nothing was left unrestored.
  EXPECT_THAT(said, ::testing::Not(HasSubstr("but"))) << said;
  EXPECT_EQ(now(), found_) << "size, place, modes offered, primary";
  EXPECT_FALSE(monitorShown());
  EXPECT_FALSE(fs::exists(path_));
  EXPECT_FALSE(tokenOnServer());
  // With the file and token gone, a second call reports nothing.
  EXPECT_EQ(RestoreLeftLayout(x_, path_), "") << "nothing left to restore";
}

TEST_F(LayoutRecordTest, TheDisplaysRecordBeforeTheirFirstChangeAndDropTheRecordAtTheirEnd) {
  {
    // Displays given a record path write the record only on the first real change.
    RandrDisplays displays(nullptr, path_);
    DisplayMode size;
    size.fields = DisplayMode::kPelsWidth | DisplayMode::kPelsHeight;
    size.pelsWidth = static_cast<std::uint32_t>(found_.width);
    size.pelsHeight = static_cast<std::uint32_t>(found_.height);
    // Asking for the size already in use changes nothing, so no record appears.
    ASSERT_EQ(displays.changePrimary(size), kDisplayChangeSuccessful);
    EXPECT_FALSE(fs::exists(path_)) << "nothing changed yet";

    DisplayMode mirror = size;
    mirror.pelsWidth = 800;
    mirror.pelsHeight = 600;
    ASSERT_EQ(displays.changePrimary(mirror), kDisplayChangeSuccessful);
    LayoutSnapshot recorded;
    std::string error;
    // The record was written just before the 800x600 change. It carries a token that is also set
    // on the server. The token is cleared before comparing, because found_ has none.
    ASSERT_TRUE(parseSnapshot(readText(path_), recorded, error)) << error;
    EXPECT_FALSE(recorded.token.empty());
    EXPECT_TRUE(tokenOnServer());
    recorded.token.clear();
    EXPECT_EQ(recorded, found_) << "the layout before the change";
    // The program's own exit gives the layout back.
    ASSERT_EQ(displays.changePrimary(size), kDisplayChangeSuccessful);
  }
  // Leaving the block destroys the displays, which remove both the record and the server token.
  EXPECT_FALSE(fs::exists(path_));
  EXPECT_FALSE(tokenOnServer());
}

TEST_F(LayoutRecordTest, ARecordOfAnEarlierServerIsDroppedUnrestored) {
  LayoutSnapshot old = found_;
  // A token the server does not carry marks a record from an earlier session. Its 800x600 layout
  // must not be applied.
  old.token = "of-an-earlier-server";
  old.width = 800;
  old.height = 600;
  std::ofstream(path_) << formatSnapshot(old);
  EXPECT_EQ(RestoreLeftLayout(x_, path_), "the layout record " + path_ +
                                              " is of an earlier X session, removed without restoring " +
                                              describeSnapshot(old));
  EXPECT_EQ(now(), found_);
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(LayoutRecordTest, ADamagedRecordIsRemovedWithTheReason) {
  // A valid header and token but no screen line: the record is damaged.
  std::ofstream(path_) << "kelvaro display layout 1\ntoken 0123\n";
  EXPECT_EQ(RestoreLeftLayout(x_, path_), "the layout record " + path_ + " is damaged (no screen), removed");
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(LayoutRecordTest, ALinkInTheRecordsPlaceIsNeitherFollowedNorReplaced) {
  // The record path is a symlink to a file holding another layout with another token.
  const fs::path elsewhere = dir_ / "elsewhere";
  LayoutSnapshot other = found_;
  other.token = "someone-elses";
  const std::string theirs = formatSnapshot(other);
  std::ofstream(elsewhere) << theirs;
  fs::create_symlink(elsewhere, path_);

  LayoutRecord record(path_);
  // saveOnce refuses the link and sets no token. The restore reports it cannot be read. Both the
  // link and its target are left as they were.
  EXPECT_FALSE(record.saveOnce(x_, kMonitor));
  EXPECT_FALSE(tokenOnServer());
  EXPECT_THAT(RestoreLeftLayout(x_, path_), HasSubstr("cannot be read"));
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ(readText(elsewhere), theirs);
}

}  // namespace
