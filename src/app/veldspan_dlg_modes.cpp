// The six display-mode commands and the re-application of the saved pair.

#include "app/veldspan_dlg.h"
#include "common/session_state.h"
#include "displaycfg/display_mode_control.h"
#include "log/log.h"

namespace {

// One mode switch: the disp_mode value it records, the screen mode and size handed to
// OV_ChangeScreenMode, and the text logged with name when the switch fails.
struct ModeCommand {
  const char* name;
  int dispMode;
  int screenMode;
  int width;
  int height;
  const char* failure;
};

// disp_mode codes the size family, shared by main and extension screens: 1 is 800x600, 2 is
// 600x800, 3 is 1600x1200, 4 is 1200x1600, so kRes1 and kRes3 differ only in their screen mode.
constexpr ModeCommand kRes1{"CVeldspanDlg::OnUserRes1", 1, kScreenModeExtension, 800, 600,
                            "mode change:extension screen:800x600"};
constexpr ModeCommand kRes2{"CVeldspanDlg::OnUserRes2", 2, kScreenModeExtension, 600, 800,
                            "mode change:extension screen:600x800"};
constexpr ModeCommand kRes3{"CVeldspanDlg::OnUserRes3", 1, kScreenModeMain, 800, 600,
                            "mode change:main screen:800x600"};
constexpr ModeCommand kRes4{"CVeldspanDlg::OnUserRes4", 3, kScreenModeExtension, 1600, 1200,
                            "mode change:extension screen:1600x1200"};
constexpr ModeCommand kRes5{"CVeldspanDlg::OnUserRes5", 4, kScreenModeExtension, 1200, 1600,
                            "mode change:extension screen:1200x1600"};
constexpr ModeCommand kRes7{"CVeldspanDlg::OnUserRes7", 3, kScreenModeMain, 1600, 1200,
                            "mode change:main screen:1600x1200"};

// disp_mode keeps the new value also when the switch fails.
ResultCode run(const ModeCommand& c) {
  session().disp_mode = c.dispMode;
  const ResultCode r = OV_ChangeScreenMode(c.screenMode, c.width, c.height);
  if (r != kOk) LogError("%s:ret(0x%.04x):%s\n", c.name, r, c.failure);
  return r;
}

using SavedModeCommand = void (*)(CVeldspanDlg&);

// The command that re-applies a saved pair; nullptr for a pair that names no mode.
SavedModeCommand savedModeCommand(int capMode, int dispMode, int fit) {
  struct Entry {
    int capMode;
    int dispMode;
    SavedModeCommand command;
  };
  // Maps a saved (capMode, dispMode) pair to the handler that re-applies it; for example
  // kCapExtension with 2 finds the entry that calls OnUserRes2.
  static constexpr Entry kEntries[] = {
      {kCapPrimary, 1, [](CVeldspanDlg& d) { d.OnUserRes3(); }},
      {kCapExtension, 1, [](CVeldspanDlg& d) { d.OnUserRes1(); }},
      {kCapExtension, 2, [](CVeldspanDlg& d) { d.OnUserRes2(); }},
      {kCapExtension, 3, [](CVeldspanDlg& d) { d.OnUserRes4(); }},
      {kCapExtension, 4, [](CVeldspanDlg& d) { d.OnUserRes5(); }},
  };
  // The primary at 1600x1200 is decided before the table, since it also depends on the fit mode.
  if (capMode == kCapPrimary && dispMode == 3) {
    // A fitted primary keeps its own resolution.
    if (fit == kForceStretch || fit == kForceCentre) {
      // Captureless lambdas convert to the plain function-pointer type SavedModeCommand.
      return [](CVeldspanDlg&) { OV_ChangeMainScreenModeForceSolution2(); };
    }
    return [](CVeldspanDlg& d) { d.OnUserRes7(); };
  }
  for (const Entry& e : kEntries) {
    if (e.capMode == capMode && e.dispMode == dispMode) return e.command;
  }
  // Any other pair falls through to here; a saved disp_mode of 0 matches no entry.
  return nullptr;
}

}  // namespace

// Each handler stores its result in modeResult_, which remoteMode reads right after OnCommand
// returns.
void CVeldspanDlg::OnUserRes1() { modeResult_ = run(kRes1); }

// The portrait extension is reached through the landscape one.
void CVeldspanDlg::OnUserRes2() {
  // The landscape step runs first; modeResult_ is then overwritten by the 600x800 step, and
  // disp_mode ends at 2.
  OnUserRes1();
  modeResult_ = run(kRes2);
}

void CVeldspanDlg::OnUserRes3() { modeResult_ = run(kRes3); }

void CVeldspanDlg::OnUserRes4() { modeResult_ = run(kRes4); }

void CVeldspanDlg::OnUserRes5() { modeResult_ = run(kRes5); }

void CVeldspanDlg::OnUserRes7() { modeResult_ = run(kRes7); }

void CVeldspanDlg::ChangeScreen() {
  static constexpr const char* kName = "CVeldspanDlg::ChangeScreen";
  SessionState& s = session();
  // The saved pair is the one parkModes filled on a removal or suspend, or the one
  // restoreParameters set at start-up.
  const int capMode = s.cap_mode_saved;
  const int dispMode = s.disp_mode_saved;
  LogInfo("%s:Now change screen mode/resolution, cap_mode_saved(%d), disp_mode_saved(%d).\n", kName,
          capMode, dispMode);
  // Cleared on every call, whether or not a command is found for the pair.
  s.mainScreenForceApplied = 0;
  if (const SavedModeCommand command = savedModeCommand(capMode, dispMode, s.mainScreenForceMode)) {
    command(*this);
    LogInfo("%s:set screen mode/resolution success.\n", kName);
  } else {
    LogError("%s:set screen mode/resolution failure.\n", kName);
  }
  // Cleared on both paths, so the next parkModes again saves the modes in effect instead of
  // keeping this pair.
  s.modeRestorePending = 0;
}
