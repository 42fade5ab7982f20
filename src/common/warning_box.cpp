/*
 * Shows a warning box: the timed box when the session has bound one, otherwise a plain box that
 * waits for the user.
 */
#include "common/warning_box.h"

#include "common/session_state.h"
#include "platform/platform.h"

void ShowWarningBox(const char* text, std::uint32_t timeoutMs) {
  constexpr const char* kCaption = "警告";
  if (TimedMessageBox* timed = session().messageBoxTimeout) {
    timed->show(0, text, kCaption, MessageBoxKind::Ok, timeoutMs);
  } else {
    platform().ui->messageBox(0, text, kCaption, MessageBoxKind::Ok);
  }
}
