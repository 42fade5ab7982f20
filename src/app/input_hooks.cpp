/*
 * Installs low-level mouse and keyboard hooks whose procedures turn user input into a mouse-move
 * message to the session's hook window, and removes them again. Both procedures always pass the
 * event on down the hook chain.
 */
#include "app/input_hooks.h"

#include "common/session_state.h"
#include "log/log.h"
#include "platform/platform.h"

namespace {

void reportActivity() {
  platform().windows->sendMessage(session().hookWindow, kMsgMouseMove, 0, 0);
}

}  // namespace

int installhook() {
  SessionState& s = session();
  WindowSystem& windows = *platform().windows;
  s.mouseHook = windows.installMouseHook(LowLevelMouseProc);
  s.keyboardHook = windows.installKeyboardHook(LowLevelKeyboardProc);
  if (s.mouseHook && s.keyboardHook) {
    LogInfo("%s:install mouse/keyboard success.\n", "installhook");
  } else {
    LogError("%s:install mouse/keyboard failure.\n", "installhook");
  }
  // Returns 1 when at least one hook went in, so a lone keyboard hook still counts as success even
  // though the log reports failure.
  return s.mouseHook || s.keyboardHook ? 1 : 0;
}

int StopHook() {
  SessionState& s = session();
  WindowSystem& windows = *platform().windows;
  int result = 0;
  for (HookHandle* hook : {&s.mouseHook, &s.keyboardHook}) {
    if (!*hook) continue;
    // The result reflects only the last hook tried; a hook whose removal fails keeps its handle.
    result = windows.removeHook(*hook) ? 1 : 0;
    if (result) *hook = 0;
  }
  LogInfo("%s:uninstall mouse/keyboard success.\n", "StopHook");
  return result;
}

HookResult LowLevelMouseProc(int code, std::uintptr_t message, const MouseHookRecord* event) {
  const bool input = code == kHookAction || code == kHookNoRemove;
  if (input && (message == kMsgMouseMove || message == kMsgMouseWheel)) reportActivity();
  return platform().windows->callNextMouseHook(session().mouseHook, code, message, event);
}

HookResult LowLevelKeyboardProc(int code, std::uintptr_t message, const KeyboardHookRecord* event) {
  if (code == kHookAction) reportActivity();
  return platform().windows->callNextKeyboardHook(session().keyboardHook, code, message, event);
}
