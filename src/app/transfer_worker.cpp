/*
 * Runs the frame pump's passes and the capture and upload steps of each active pass. TransferPass
 * asks the transfer gate whether to stop, poll while paused or run. A running pass checks the
 * panel's status and counts idle passes. It then either rests the panel, or captures the screen
 * and uploads it with the function chosen by display and gray mode. Each pass reports its ending
 * as a PassEnd, and that pause or warning happens only after the gate's endPass.
 */
#include "app/transfer_worker.h"

#include <cstring>

#include "capture/screen_capture.h"
#include "common/activity_report.h"
#include "common/session_state.h"
#include "common/transfer_gate.h"
#include "common/warning_box.h"
#include "device/buffers.h"
#include "device/device_link.h"
#include "device/frame_upload.h"
#include "log/log.h"
#include "platform/platform.h"

namespace {

constexpr int kIdleThreshold = 100;
constexpr std::uint32_t kPausedPollMs = 1000;
constexpr std::uint32_t kErrorPauseMs = 5000;
// The rest after an idle pass, as long as an unchanged frame's pause; a report
// of activity ends it early.
constexpr std::uint32_t kIdleRestMs = 100;
constexpr std::uint32_t kWarningTimeoutMs = 4000;
constexpr const char* kWarningCaption = "警告";
constexpr const char* kCannotSend = "不能发送图像到Kelvaro!";

struct PanelSize {
  int width, height;
};

// Maps disp_mode 1 to 4 onto the picture size, e.g. 3 gives 1600x1200; any other value fails,
// which CaptureScreenImage logs as an unknown mode.
bool panelSize(int dispMode, PanelSize& out) {
  static constexpr PanelSize kSizes[] = {{800, 600}, {600, 800}, {1600, 1200}, {1200, 1600}};
  if (dispMode < 1 || dispMode > 4) return false;
  out = kSizes[dispMode - 1];
  return true;
}

// How a pass ends: at once, after a pause, with a rest that activity ends,
// or with a warning (which pauses).
struct PassEnd {
  std::uint32_t pauseMs = 0;
  const char* warning = nullptr;
  bool rest = false;
};

// The report is taken with one read-and-clear: a report landing meanwhile
// stays for the next pass instead of being cleared unseen.
void countIdlePasses(SessionState& s) {
  // Activity since the last pass clears idleState and leaves the counter as it is.
  if (s.activityFlag.exchange(0) != 0) {
    s.idleState = 0;
    return;
  }
  // The counter climbs by one per quiet pass; the pass that brings it to 100 sets idleState to 1,
  // and each later quiet pass clears and sets it again, so it stays 1.
  int n = s.idleCounter;
  if (n < kIdleThreshold) {
    s.idleCounter = ++n;
  } else {
    s.idleState = 0;
  }
  if (n == kIdleThreshold) s.idleState = 1;
}

PassEnd activePass(WindowHandle owner) {
  SessionState& s = session();
  // A report from here on ends the rest after an idle pass.
  BeginActivityWatch();
  countIdlePasses(s);
  // A failed status read pauses five seconds with no warning box.
  if (ResultCode r = OV_CheckClientStatus(); r != kOk) {
    LogError("%s:ret(0x%.04x):cannot get kelvaro status.\n", "GetPict", r);
    return {kErrorPauseMs, nullptr};
  }
  if (s.idleState == 1) {
    // At idle the panel gets the end-driving code and the screen rests; that pass captures
    // nothing.
    if (OV_update(panel::normalAddr, panel::kCodeEndDriving) == kOk) {
      platform().screen->rest();
      return {.rest = true};
    }
    LogInfo("%s:stop monitor voltage controller failed.\n", "OV_endeink");
    LogError("%s:call function endeink failed,please check your kelvaro physic connection.\n",
             "GetPict");
    return {0, "不能停止Kelvaro!"};
  }
  // Read and cleared in one step, so each request gives one black frame before the capture.
  if (s.clearBlurRequest.exchange(0) == 1) ClearBlurScreen(owner);
  if (CaptureScreenImage() != kOk) {
    LogError("%s:cannot capture screen image\n", "GetPict");
    return {0, "不能捕获屏幕图像!"};
  }
  if (SendScreenImage() != kOk) {
    LogError("%s:cannot send to kelvaro,please check your kelvaro physic connection.\n", "GetPict");
    return {0, kCannotSend};
  }
  return {};
}

}  // namespace

bool TransferPass(WindowHandle owner) {
  TransferGate& gate = transferGate();
  switch (gate.beginPass()) {
    case TransferGate::Entry::Stop:
      return false;
    // While paused the worker only polls the gate once a second and never touches the panel.
    case TransferGate::Entry::Paused:
      platform().clock->sleepMs(kPausedPollMs);
      return true;
    case TransferGate::Entry::Run:
      break;
  }
  const PassEnd end = activePass(owner);
  gate.endPass();
  // Pauses and warnings come after the pass, so a pauser need not wait them out.
  if (end.warning) {
    ShowTimedWarning(end.warning);
  } else if (end.rest) {
    RestUntilActivity(kIdleRestMs);
  } else if (end.pauseMs) {
    platform().clock->sleepMs(end.pauseMs);
  }
  return true;
}

// Loops until TransferPass reports stop; the return value is always 1.
int GetPict(WindowHandle owner) {
  while (TransferPass(owner)) {
  }
  return 1;
}

ResultCode CaptureScreenImage() {
  static constexpr const char* kName = "CVeldspanDlg::CaptureScreenImage";
  SessionState& s = session();
  const int dispMode = s.disp_mode;
  PanelSize size{};
  if (!panelSize(dispMode, size)) {
    LogError("%s:Unknow screen mode disp_mode(%d).\n", kName, dispMode);
    return kErrNoDeviceContext;
  }
  if (!OV_BuffersReady()) {
    LogError("%s:no session buffers.\n", kName);
    return kErrAllocation;
  }
  const int capMode = s.cap_mode;
  const bool capturing = capMode == kCapPrimary || capMode == kCapExtension;
  // The flag is cleared only after the refresh succeeds, so a failed refresh is tried again on the
  // next capture.
  if (capturing && s.normalAddrRefresh != 0) {
    if (ResultCode r = OV_update(panel::normalAddr, panel::kCodeFullRefresh); r != kOk) {
      LogError("%s:ret(0x%.04x):%s\n", kName, r, "update NormalAddr buffer failed");
      return r;
    }
    s.normalAddrRefresh = 0;
  }
  // Any other cap_mode captures nothing and returns kOk.
  if (capMode == kCapPrimary) {
    if (ResultCode r = OV_CaptureMainScreen(size.width, size.height); r != kOk) {
      LogError("%s:ret(0x%.04x):%s\n", kName, r, "capture main screen image failed");
      return r;
    }
  } else if (capMode == kCapExtension) {
    if (ResultCode r = OV_CaptureExtScreen(); r != kOk) {
      LogError("%s:ret(0x%.04x):%s\n", kName, r, "capture extension screen image failed");
      return r;
    }
  }
  return kOk;
}

ResultCode SendScreenImage() {
  struct Row {
    ResultCode (*byGray[3])();  // A5, A16, A2
    const char* failure;
  };
  static const Row kRows[] = {
      {{OV_A5_S, OV_A16_S, OV_A2_S}, "sending 800x600 image to kelvaro failed"},
      {{OV_A5_S_H, OV_A16_S_H, OV_A2_S_H}, "sending 600x800 image to kelvaro failed"},
      {{OV_A5_L, OV_A16_L, OV_A2_L}, "sending 1600x1200 image to kelvaro failed"},
      {{OV_A2_L_H, OV_A16_L_H, OV_A2_L_H}, "sending 1200x1600 image to kelvaro failed"},
  };
  static const Row kStretch = {{OV_A5_Resize, OV_A16_Resize, OV_A2_Resize},
                               "sending 1600x1200 image to kelvaro failed"};
  SessionState& s = session();
  const int dispMode = s.disp_mode;
  // An unknown disp_mode sends nothing and counts as success.
  if (dispMode < 1 || dispMode > 4) return kOk;
  if (!OV_BuffersReady()) return kErrAllocation;
  // The stretch row is used only at disp_mode 3 with kForceStretch; otherwise disp_mode picks the
  // row, e.g. 2 picks the 600x800 functions.
  const Row& row = dispMode == 3 && s.mainScreenForceMode == kForceStretch ? kStretch
                                                                           : kRows[dispMode - 1];
  const int gray = s.grayMode;
  // Landscape full size takes anything but A5 and A16 as A2; the others take
  // anything but A16 and A2 as A5.
  int column = 0;
  if (dispMode == 3) {
    column = gray == kGrayA5 ? 0 : gray == kGrayA16 ? 1 : 2;
  } else {
    column = gray == kGrayA16 ? 1 : gray == kGrayA2 ? 2 : 0;
  }
  const ResultCode r = row.byGray[column]();
  if (r != kOk) LogError("%s:ret(0x%.04x):%s\n", "CVeldspanDlg::SendScreenImage", r, row.failure);
  return r;
}

ResultCode ClearBlurScreen(WindowHandle owner) {
  SessionState& s = session();
  // Outside a running transfer, or without buffers, nothing is sent and the result is kOk.
  if (s.transferState != kTransferRun || !OV_BuffersReady()) return kOk;
  std::memset(s.captureToWrite(), 0, kCaptureBufferSize);
  const ResultCode r = SendScreenImage();
  if (r == kOk) return kOk;
  LogError("%s:cannot send to kelvaro,please check your kelvaro physic connection.\n", "GetPict");
  // Queued on the gate rather than shown here, because this runs inside a pass.
  transferGate().afterPass([owner] {
    platform().ui->messageBox(owner, kCannotSend, kWarningCaption, MessageBoxKind::Ok);
    platform().clock->sleepMs(kErrorPauseMs);
  });
  return r;
}

void ShowTimedWarning(const char* text) {
  ShowWarningBox(text, kWarningTimeoutMs);
  platform().clock->sleepMs(kErrorPauseMs);
}
