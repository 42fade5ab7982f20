#pragma once

// The one process-wide record of the host program's run-time state. Fields keep
// the names every module uses for them. Values that the window thread and the
// transfer worker both touch are atomics.

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>

#include "common/capture_record.h"
#include "common/display_mode.h"
#include "common/handles.h"
#include "common/os_version.h"
#include "device/panel_protocol.h"

struct usb_dev_handle;
class TimedMessageBox;

// Largest panel mode; every buffer is sized for it once.
inline constexpr int bufWidth = 1600;
inline constexpr int bufHeight = 1200;
inline constexpr std::size_t kCaptureBufferSize = std::size_t{bufWidth} * bufHeight * 3;
inline constexpr std::size_t kFrameBufferSize = std::size_t{bufHeight + 50} * bufWidth;
inline constexpr std::size_t kErrorFieldCells = std::size_t{bufWidth + 2} * (bufHeight + 2);
inline constexpr std::size_t kStatusReplyBufferSize = 60000;

enum TransferState : int { kTransferRun = 0, kTransferPause = 1, kTransferStop = 2, kTransferNotStarted = 3 };
enum CapMode : int { kCapNone = 0, kCapPrimary = 1, kCapExtension = 2, kCapPanelAway = 3 };
enum GrayMode : int { kGrayA5 = 0, kGrayA16 = 1, kGrayA2 = 2, kGrayNone = 3 };
enum ForceMode : int { kForceNormal = 0, kForceStretch = 1, kForceCentre = 2 };

inline constexpr int clearBlurByTime = 1;
inline constexpr int clearBlurByHotKey = 2;
inline constexpr int clearBlurByChange = 4;

inline constexpr std::array<std::uint8_t, 6> kDefaultGrayThresholds = {221, 182, 143, 114, 0, 170};

// What a frame is made from: the write of `captureBuffer` it saw and the
// conversions' settings. Equal inputs make the same frame.
struct ConversionInputs {
  std::uint64_t captureGeneration = 0;
  std::array<std::uint8_t, 6> grayThresholds{};
  int screenWidth = 0;
  int screenHeight = 0;
  bool operator==(const ConversionInputs&) const = default;
};

struct SessionState {
  // Display and capture modes.
  std::atomic<int> disp_mode{0};
  std::atomic<int> cap_mode{0};
  std::atomic<int> disp_mode_saved{0};
  std::atomic<int> cap_mode_saved{0};
  std::atomic<int> modeRestorePending{0};
  std::atomic<int> restoreFailed{0};
  std::atomic<int> transferState{kTransferRun};
  std::atomic<int> mainScreenForceMode{kForceNormal};
  std::atomic<int> mainScreenForceApplied{0};
  std::atomic<int> extScreenEnabled{0};
  std::atomic<int> curScreenWidth{0};
  std::atomic<int> curScreenHeight{0};
  std::atomic<int> m_ScreenWidthT{0};
  std::atomic<int> m_ScreenHeightT{0};
  DisplayMode mainScreenOrigMode{};
  std::atomic<int> mainScreenModeSaved{0};
  // 1 while the primary has a size the program gave it, so that only then is
  // its start-up mode given back.
  std::atomic<int> mainScreenChanged{0};
  // 1 once the user heard that the primary cannot take the panel's size.
  std::atomic<int> stretchFallbackTold{0};

  // Refresh policy and worker bookkeeping.
  std::atomic<int> clearType{0};
  std::atomic<int> interval_time{0};
  std::atomic<int> intervalChanged{0};
  std::atomic<int> clearBlurRequest{0};
  std::atomic<int> idleState{1};
  std::atomic<int> idleCounter{0};
  std::atomic<int> activityFlag{0};
  std::atomic<int> normalAddrRefresh{1};
  std::atomic<WindowHandle> lastForegroundWindow{0};

  // Gray conversion.
  std::atomic<int> grayMode{kGrayA5};
  std::atomic<int> grayModePrev{kGrayA5};
  std::array<std::atomic<std::uint8_t>, 6> grayThresholds{};
  std::atomic<int> A5settingParam{0};
  std::atomic<int> saveAllFlag{0};

  // Device link.
  std::atomic<usb_dev_handle*> ov_usb_client{nullptr};
  panel::CommandBlockWrapper dataCbw{};
  panel::CommandBlockWrapper statusCbw{};
  panel::CommandStatusWrapper cswBuffer{};
  std::unique_ptr<std::uint8_t[]> statusReply;

  // Buffers, allocated once for the largest mode.
  std::unique_ptr<std::uint8_t[]> captureBuffer;
  // Counts the writes of captureBuffer. A capture that finds the screen as it
  // was leaves the buffer and the count alone, so the upload can tell that the
  // frame it last made from the buffer still holds.
  std::uint64_t captureGeneration = 0;
  // captureBuffer, to be written: every writer takes it here, which counts.
  std::uint8_t* captureToWrite() {
    ++captureGeneration;
    return captureBuffer.get();
  }
  CaptureRecord lastCapture{};
  std::unique_ptr<std::uint8_t[]> frameBuffer;
  // The upload whose conversion frameBuffer holds (0: something else wrote
  // it, or a pass broke off before comparing all of it with the shadow), and
  // what that conversion was made from.
  int frameUpload = 0;
  ConversionInputs frameInputs{};
  std::unique_ptr<std::uint8_t[]> shadowBuffer;
  // The upload whose frame the shadow holds (0: none; its zeros then match any
  // upload), and the bands in which a failed pass may have left the panel's
  // live slot holding something else than the shadow (bit k: band k).
  int shadowUpload = 0;
  unsigned staleBands = 0;
  // What the shadow's frame was made from.
  ConversionInputs shadowInputs{};
  std::unique_ptr<std::int16_t[]> errorField;
  std::array<std::uint8_t, kCaptureBufferSize> mainScreenScratch{};

  // Handles and platform state.
  TimedMessageBox* messageBoxTimeout = nullptr;
  std::atomic<WindowHandle> hookWindow{0};
  HookHandle mouseHook = 0;
  HookHandle keyboardHook = 0;
  ThreadHandle mouseTrackThread = 0;
  // The user's pointer-location ring before the program first switched it: -1
  // while it has not, else 0 or 1, given back at exit.
  int usersMouseSonar = -1;
  int intervalEditValue = 0;
  std::FILE* logFile = nullptr;
  std::mutex logLock;
  OsVersionInfo osVersionInfo{};
  int isWin2000 = 0;
  int isWinXP = 0;
  int isWinVista = 0;
  int isWin7 = 0;
  int isKnownWindows = 0;

  // Puts every field back to its value at process load (closing no files: the
  // caller owns that). Tests use it to start from a clean record.
  void resetAtLoad();
};

// The process's one instance.
SessionState& session();
