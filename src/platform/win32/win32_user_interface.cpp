#include "platform/win32/win32_user_interface.h"

#include "platform/win32/proc_address.h"
#include "platform/win32/utf16.h"

namespace {

// The undocumented but long-standing entry of user32.
using MessageBoxTimeoutProc = int(WINAPI*)(HWND, LPCWSTR, LPCWSTR, UINT, WORD language, DWORD timeoutMs);

static_assert(static_cast<int>(MessageBoxAnswer::Ok) == IDOK && static_cast<int>(MessageBoxAnswer::Cancel) == IDCANCEL &&
              static_cast<int>(MessageBoxAnswer::Yes) == IDYES && static_cast<int>(MessageBoxAnswer::No) == IDNO &&
              static_cast<int>(MessageBoxAnswer::TimedOut) == 32000);

UINT boxType(MessageBoxKind kind) {
  switch (kind) {
    case MessageBoxKind::OkCancel:
      return MB_OKCANCEL;
    case MessageBoxKind::YesNo:
      return MB_YESNO;
    default:
      return MB_OK;
  }
}

class Win32TimedMessageBox : public TimedMessageBox {
 public:
  explicit Win32TimedMessageBox(MessageBoxTimeoutProc show) : show_(show) {}

  MessageBoxAnswer show(WindowHandle owner, const std::string& text, const std::string& caption,
                        MessageBoxKind kind, std::uint32_t timeoutMs) override {
    return static_cast<MessageBoxAnswer>(show_(reinterpret_cast<HWND>(owner), toUtf16(text).c_str(),
                                               toUtf16(caption).c_str(), boxType(kind), 0, timeoutMs));
  }

 private:
  MessageBoxTimeoutProc show_;
};

}  // namespace

Win32UserInterface::~Win32UserInterface() {
  for (Bound& b : bound_) FreeLibrary(b.library);
}

MessageBoxAnswer Win32UserInterface::messageBox(WindowHandle owner, const std::string& text,
                                                const std::string& caption, MessageBoxKind kind) {
  return static_cast<MessageBoxAnswer>(
      MessageBoxW(reinterpret_cast<HWND>(owner), toUtf16(text).c_str(), toUtf16(caption).c_str(), boxType(kind)));
}

TimedMessageBox* Win32UserInterface::bindTimedMessageBox(const std::string& library, const std::string& entry) {
  const std::string name = library + "!" + entry;
  for (const Bound& b : bound_) {
    if (b.name == name) return b.box.get();
  }
  // Never a searched path: only the system directory's copy.
  HMODULE module = LoadLibraryExW(toUtf16(library).c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module) return nullptr;
  auto show = procAddress<MessageBoxTimeoutProc>(module, entry.c_str());
  if (!show) {
    FreeLibrary(module);
    return nullptr;
  }
  bound_.push_back({name, module, std::make_unique<Win32TimedMessageBox>(show)});
  return bound_.back().box.get();
}
