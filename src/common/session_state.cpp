/*
 * Resets the process-wide session record to its load-time values, and provides the single instance
 * that every module reaches through session(), built on first use.
 */
#include "common/session_state.h"

void SessionState::resetAtLoad() {
  // Every atomic in this list starts at 0, so one loop over their addresses stores it; idleState
  // and normalAddrRefresh start at 1 and are set after the loop.
  for (auto* v : {&disp_mode, &cap_mode, &disp_mode_saved, &cap_mode_saved, &modeRestorePending,
                  &restoreFailed, &transferState, &mainScreenForceMode, &mainScreenForceApplied,
                  &extScreenEnabled, &curScreenWidth, &curScreenHeight, &m_ScreenWidthT,
                  &m_ScreenHeightT, &mainScreenModeSaved, &mainScreenChanged, &stretchFallbackTold,
                  &clearType, &interval_time,
                  &intervalChanged, &clearBlurRequest, &idleCounter, &activityFlag, &grayMode,
                  &grayModePrev, &A5settingParam, &saveAllFlag}) {
    v->store(0);
  }
  idleState = 1;
  normalAddrRefresh = 1;
  mainScreenOrigMode = {};
  lastForegroundWindow = 0;
  for (auto& t : grayThresholds) t = 0;
  ov_usb_client = nullptr;
  dataCbw = {};
  statusCbw = {};
  cswBuffer = {};
  statusReply.reset();
  captureBuffer.reset();
  captureGeneration = 0;
  lastCapture = {};
  frameBuffer.reset();
  frameUpload = 0;
  frameInputs = {};
  shadowBuffer.reset();
  shadowUpload = 0;
  staleBands = 0;
  shadowInputs = {};
  errorField.reset();
  messageBoxTimeout = nullptr;
  hookWindow = 0;
  mouseHook = 0;
  keyboardHook = 0;
  mouseTrackThread = 0;
  // -1 means the user's pointer ring has not been switched, so nothing is given back at exit.
  usersMouseSonar = -1;
  intervalEditValue = 0;
  logFile = nullptr;
  osVersionInfo = {};
  isWin2000 = isWinXP = isWinVista = isWin7 = isKnownWindows = 0;
}

SessionState& session() {
  static SessionState instance;
  return instance;
}
