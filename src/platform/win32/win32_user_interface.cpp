/*
 * Shows message boxes through user32: a plain MessageBoxW, and a timed box bound from a named
 * library entry. Each "library!entry" pair is loaded once and cached in bound_ with its module,
 * which the destructor frees. While a timed box is up, a thread-local pointer holds its caption. A
 * thread timer, when it fires, looks among this thread's windows for a dialog with that caption
 * and ends it with the TimedOut answer.
 */
#include "platform/win32/win32_user_interface.h"

#include <string_view>
#include <utility>

#include "platform/win32/proc_address.h"
#include "platform/win32/utf16.h"

namespace {

// The undocumented but long-standing entry of user32.
using MessageBoxTimeoutProc = int(WINAPI*)(HWND, LPCWSTR, LPCWSTR, UINT, WORD language, DWORD timeoutMs);

// Both entries' return values are cast straight to MessageBoxAnswer, so each answer must carry the
// platform's number; TimedOut is also what endTimedBox passes to EndDialog, so both ways of timing
// out give the same answer.
static_assert(static_cast<int>(MessageBoxAnswer::Ok) == IDOK && static_cast<int>(MessageBoxAnswer::Cancel) == IDCANCEL &&
              static_cast<int>(MessageBoxAnswer::Yes) == IDYES && static_cast<int>(MessageBoxAnswer::No) == IDNO &&
              static_cast<int>(MessageBoxAnswer::TimedOut) == 32000);

// Any other kind gets a single OK button.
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

// The box this thread shows with a time limit, for the timer that ends it.
thread_local const std::wstring* timedCaption = nullptr;

// Returns FALSE to stop the enumeration at the first dialog-class window whose caption matches.
// Others return TRUE so the search goes on. A class name longer than the buffer is cut and so
// never matches.
BOOL CALLBACK endTimedBox(HWND window, LPARAM) {
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  // One more than the length leaves room for the terminator; the resize then trims to the count
  // GetWindowTextW actually copied.
  std::wstring caption(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  caption.resize(static_cast<std::size_t>(GetWindowTextW(window, caption.data(), static_cast<int>(caption.size()))));
  if (std::wstring_view(className) != L"#32770" || caption != *timedCaption) return TRUE;
  EndDialog(window, static_cast<INT_PTR>(MessageBoxAnswer::TimedOut));
  return FALSE;
}

// The timer fires once: it is killed on its first tick, and does nothing when no timed box is up
// on this thread.
void CALLBACK timeUp(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  if (timedCaption) EnumThreadWindows(GetCurrentThreadId(), endTimedBox, 0);
}

class Win32TimedMessageBox : public TimedMessageBox {
 public:
  explicit Win32TimedMessageBox(MessageBoxTimeoutProc show) : show_(show) {}

  // Some implementations of the entry (Wine's) ignore the time limit, so a
  // timer of the box's own loop ends it as the entry would have.
  MessageBoxAnswer show(WindowHandle owner, const std::string& text, const std::string& caption,
                        MessageBoxKind kind, std::uint32_t timeoutMs) override {
    const std::wstring title = toUtf16(caption);
    // The outer caption is kept and restored afterwards, so a timed box shown while another is up
    // on the same thread leaves the outer one's search intact.
    const std::wstring* outer = std::exchange(timedCaption, &title);
    // A thread timer with no window is dispatched by the box's own message loop to timeUp.
    const UINT_PTR timer = SetTimer(nullptr, 0, timeoutMs, timeUp);
    const int answer =
        show_(reinterpret_cast<HWND>(owner), toUtf16(text).c_str(), title.c_str(), boxType(kind), 0, timeoutMs);
    // Stops the timer when the box was closed before the limit.
    KillTimer(nullptr, timer);
    timedCaption = outer;
    return static_cast<MessageBoxAnswer>(answer);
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

// A repeat call with the same pair returns the cached box. A failed load or lookup is not cached,
// so it is tried again on the next call.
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
  // The box lives on the heap, so the pointer returned stays valid as bound_ grows, until this
  // object is destroyed.
  bound_.push_back({name, module, std::make_unique<Win32TimedMessageBox>(show)});
  return bound_.back().box.get();
}
