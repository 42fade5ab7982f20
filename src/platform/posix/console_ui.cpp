/*
 * Message boxes are printed to standard error as caption, then text.
 */
#include "platform/posix/console_ui.h"

#include <cstdio>

MessageBoxAnswer ConsoleUi::messageBox(WindowHandle, const std::string& text,
                                       const std::string& caption, MessageBoxKind) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  // Every kind is answered with OK.
  return MessageBoxAnswer::Ok;
}

TimedMessageBox* ConsoleUi::bindTimedMessageBox(const std::string&, const std::string&) {
  // No timed box here, for any library or entry.
  return nullptr;
}
