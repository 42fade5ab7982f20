// Dialog windows made from our templates, and the translation of their
// messages into the port's.

#include <windows.h>
// The platform headers below need windows.h first.
#include <commctrl.h>
#include <dbt.h>

#include "platform/win32/dialog_template_memory.h"
#include "platform/win32/utf16.h"
#include "platform/win32/win32_window_system.h"

namespace {

// WindowHandle and HWND are the same pointer, cast one way or the other.
HWND hwnd(WindowHandle window) { return reinterpret_cast<HWND>(window); }
WindowHandle handle(HWND window) { return reinterpret_cast<WindowHandle>(window); }

// Only clicks (and menu choices) and an edit's changed text are the port's
// commands; focus and other notifications stay with the platform.
bool portCommand(WPARAM wParam) {
  return HIWORD(wParam) == BN_CLICKED || HIWORD(wParam) == EN_CHANGE;
}

// Only device-interface headers carry a name, read as UTF-16 and converted. For other types only
// the type is set.
DeviceChangeRecord deviceRecord(const DEV_BROADCAST_HDR& header) {
  DeviceChangeRecord record;
  record.deviceType = header.dbch_devicetype;
  if (header.dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE) {
    record.name = toUtf8(reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W&>(header).dbcc_name);
  }
  return record;
}

// The id of unnamed labels as a dialog's control has it: a word.
constexpr int kStaticId = static_cast<WORD>(kIdStatic);

// The dialog messages numbered among the program's own; the dialog manager
// answers them.
bool dialogManagerMessage(UINT message) { return message == DM_GETDEFID || message == DM_REPOSITION; }

// A dialog procedure returns these answers itself instead of through
// DWLP_MSGRESULT.
bool answeredDirectly(UINT message) {
  return (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) ||
         message == WM_QUERYDRAGICON || message == WM_COMPAREITEM ||
         message == WM_VKEYTOITEM || message == WM_CHARTOITEM;
}

}  // namespace

// WM_INITDIALOG's lParam is the address of the caller's unique_ptr to the record. The record's
// address goes into DWLP_USER for later messages, and ownership moves into dialogs_. Messages that
// arrive before WM_INITDIALOG find no record and return FALSE, which leaves them to the dialog
// manager.
INT_PTR CALLBACK Win32WindowSystem::dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    std::unique_ptr<Dialog>& pending = *reinterpret_cast<std::unique_ptr<Dialog>*>(lParam);
    Dialog* dialog = pending.get();
    SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(dialog));
    dialog->system->dialogs_[window] = std::move(pending);
    // The port's procedure receives its own init id without WM_INITDIALOG's parameters. Its answer
    // is returned as WM_INITDIALOG's, which decides whether the dialog manager sets the default
    // focus.
    return dialog->procedure->windowProc(handle(window), kMsgInitDialog, 0, 0);
  }
  auto* dialog = reinterpret_cast<Dialog*>(GetWindowLongPtrW(window, DWLP_USER));
  if (!dialog) return FALSE;
  // WM_NCDESTROY is the window's last message. The record and its cached controls are dropped
  // here.
  if (message == WM_NCDESTROY) {
    dialog->system->forget(window);
    return FALSE;
  }
  LRESULT result = 0;
  // Messages that translate declines return FALSE, so the dialog manager's default handling runs.
  if (!dialog->system->translate(*dialog, window, message, wParam, lParam, result)) return FALSE;
  if (answeredDirectly(message)) return static_cast<INT_PTR>(result);
  // Every other answer goes through DWLP_MSGRESULT, with TRUE to say the message was handled.
  SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
  return TRUE;
}

// Maps a Win32 message onto the port's ids and calls the dialog's procedure. The return value says
// whether the message counts as handled, with `result` as the answer to give back.
bool Win32WindowSystem::translate(Dialog& dialog, HWND window, UINT message, WPARAM wParam,
                                  LPARAM lParam, LRESULT& result) {
  WindowProcedure& procedure = *dialog.procedure;
  const WindowHandle self = handle(window);
  switch (message) {
    case WM_COMMAND:
      if (!portCommand(wParam)) return false;
      result = procedure.windowProc(self, kMsgCommand, wParam, 0);
      return true;
    case WM_NOTIFY: {
      const auto& draw = *reinterpret_cast<const NMCUSTOMDRAW*>(lParam);
      // One custom draw per painting of the control: its first stage.
      if (draw.hdr.code != NM_CUSTOMDRAW || draw.dwDrawStage != CDDS_PREPAINT) return false;
      // The port receives the control's id and kNmCustomDraw. Its answer goes back to the control
      // as the custom-draw reply.
      result = procedure.windowProc(self, kMsgNotify, draw.hdr.idFrom, kNmCustomDraw);
      return true;
    }
    case WM_TIMER:
    case WM_HOTKEY:
    case WM_POWERBROADCAST:
    case WM_ENDSESSION:
      // These keep their own numbers and wParam. lParam is not forwarded; the port always gets 0.
      result = procedure.windowProc(self, message, wParam, 0);
      return true;
    case WM_MOUSEMOVE:
      // Only the fact that the mouse moved reaches the port; the position and key state are
      // dropped.
      result = procedure.windowProc(self, kMsgMouseMove, 0, 0);
      return true;
    case WM_DEVICECHANGE: {
      // Events without a broadcast header (lParam 0) pass wParam alone.
      if (!lParam) {
        result = procedure.windowProc(self, kMsgDeviceChange, wParam, 0);
        return true;
      }
      DeviceChangeRecord record = deviceRecord(*reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam));
      // The record lives in this frame only for the call, so the procedure must not keep its
      // address.
      result = procedure.windowProc(self, kMsgDeviceChange, wParam, reinterpret_cast<LParam>(&record));
      return true;
    }
    case WM_PAINT:
      // A window that is not minimised still tells the port to paint, without BeginPaint. It
      // returns false so the dialog manager paints the window normally. A minimised one is painted
      // inside paint(), where paintIconCentred can draw.
      if (!IsIconic(window)) {
        procedure.windowProc(self, kMsgPaint, 0, 0);
        return false;
      }
      result = paint(procedure, window);
      return true;
    case WM_QUERYDRAGICON:
      result = procedure.windowProc(self, kMsgQueryDragIcon, 0, 0);
      // A zero answer leaves the drag icon to the dialog manager.
      return result != 0;
    case WM_ERASEBKGND:
      // The TRUE answer is used only when a background was drawn; otherwise the false return lets
      // the default erase run.
      result = TRUE;
      return paintBackground(dialog, window, reinterpret_cast<HDC>(wParam));
    case WM_CTLCOLORSTATIC:
      // Unnamed labels show the background picture through themselves.
      if (!dialog.background || GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) != kStaticId) {
        return false;
      }
      // Transparent text over a hollow brush lets the background already erased under the label
      // show through.
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
      return true;
    default:
      break;
  }
  // taskbarCreated_ is known only at run time, so it cannot be a case label and is checked after
  // the switch.
  if (message == taskbarCreated_) {
    addTrayIconsAgain();
    return true;
  }
  // Numbers from WM_USER up to 0xC000, where registered messages begin, go to the port. The port's
  // answer is ignored and false is returned.
  if (message >= WM_USER && message < 0xC000 && !dialogManagerMessage(message)) {
    // The dialog manager still sees the message: one of the program's own
    // numbers is also its DM_SETDEFID, which it refuses for ids it lacks.
    procedure.windowProc(self, message, wParam, lParam);
  }
  return false;
}

// paintingDc_ and paintingWindow_ are set only between BeginPaint and EndPaint, so
// paintIconCentred draws only during this call. They are cleared before EndPaint releases the
// context.
LRESULT Win32WindowSystem::paint(WindowProcedure& procedure, HWND window) {
  PAINTSTRUCT ps{};
  paintingDc_ = BeginPaint(window, &ps);
  paintingWindow_ = window;
  const LRESULT painted = procedure.windowProc(handle(window), kMsgPaint, 0, 0);
  paintingWindow_ = nullptr;
  paintingDc_ = nullptr;
  EndPaint(window, &ps);
  return painted;
}

// Stretches the whole bitmap over the client area with halftone scaling. For example, a 320x200
// picture in a 640x400 client is drawn at twice its size. The memory context gets its previous
// object back before it is deleted.
bool Win32WindowSystem::paintBackground(const Dialog& dialog, HWND window, HDC dc) const {
  if (!dialog.background) return false;
  BITMAP info{};
  GetObjectW(dialog.background, sizeof(info), &info);
  RECT client{};
  GetClientRect(window, &client);
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, dialog.background);
  SetStretchBltMode(dc, HALFTONE);
  StretchBlt(dc, 0, 0, client.right, client.bottom, source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
  return true;
}

std::unique_ptr<Win32WindowSystem::Dialog> Win32WindowSystem::newDialog(const DialogTemplate& dialog,
                                                                    WindowProcedure& procedure) {
  // background starts null. It is loaded from the module's resources only when the template names
  // one; a failed load leaves it null, and then no background is painted.
  auto record = std::make_unique<Dialog>(Dialog{this, &procedure, &dialog, nullptr});
  if (dialog.backgroundBitmap) {
    record->background = static_cast<HBITMAP>(
        LoadImageW(module_, MAKEINTRESOURCEW(dialog.backgroundBitmap), IMAGE_BITMAP, 0, 0, 0));
  }
  return record;
}

int Win32WindowSystem::runModal(const DialogTemplate& dialog, WindowHandle owner,
                                WindowProcedure& procedure) {
  const std::vector<WORD> memory = dialogTemplateMemory(dialog);
  std::unique_ptr<Dialog> record = newDialog(dialog, procedure);
  // The dialog keeps its record from WM_INITDIALOG on; one never made frees it here.
  return static_cast<int>(DialogBoxIndirectParamW(module_, reinterpret_cast<const DLGTEMPLATE*>(memory.data()),
                                                  hwnd(owner), dialogProc,
                                                  reinterpret_cast<LPARAM>(&record)));
}

WindowHandle Win32WindowSystem::createModeless(const DialogTemplate& dialog, WindowHandle owner,
                                               WindowProcedure& procedure) {
  const std::vector<WORD> memory = dialogTemplateMemory(dialog);
  std::unique_ptr<Dialog> record = newDialog(dialog, procedure);
  // As in runModal, dialogs_ takes the record at WM_INITDIALOG. The window and its record outlive
  // this call until WM_NCDESTROY.
  return handle(CreateDialogIndirectParamW(module_, reinterpret_cast<const DLGTEMPLATE*>(memory.data()),
                                           hwnd(owner), dialogProc, reinterpret_cast<LPARAM>(&record)));
}

void Win32WindowSystem::forget(HWND window) {
  // Cached controls are keyed by dialog and id, and all of this dialog's go. A later window given
  // the same handle therefore gets fresh wrappers.
  std::erase_if(controls_, [window](const auto& c) { return c.first.first == window; });
  auto it = dialogs_.find(window);
  if (it == dialogs_.end()) return;
  // The background loaded by newDialog is deleted together with its record.
  if (it->second->background) DeleteObject(it->second->background);
  dialogs_.erase(it);
}

void Win32WindowSystem::endDialog(WindowHandle window, int result) { EndDialog(hwnd(window), result); }

DialogControl* Win32WindowSystem::control(WindowHandle window, int id) {
  HWND item = GetDlgItem(hwnd(window), id);
  // Only controls of dialogs in dialogs_ are wrapped. Each wrapper is made once per dialog and id
  // and kept until forget(), so the pointer returned stays valid until the dialog is destroyed.
  if (!item || dialogs_.count(hwnd(window)) == 0) return nullptr;
  std::unique_ptr<Win32Control>& c = controls_[{hwnd(window), id}];
  if (!c) c = std::make_unique<Win32Control>(item);
  return c.get();
}

void Win32WindowSystem::showWindow(WindowHandle window, bool show) {
  ShowWindow(hwnd(window), show ? SW_SHOW : SW_HIDE);
}

void Win32WindowSystem::minimiseWindow(WindowHandle window) { ShowWindow(hwnd(window), SW_MINIMIZE); }

void Win32WindowSystem::setCaption(WindowHandle window, const std::string& caption) {
  SetWindowTextW(hwnd(window), toUtf16(caption).c_str());
}

HICON Win32WindowSystem::loadIcon(int resource, int size) const {
  // Icons loaded with LR_SHARED belong to the system and are not destroyed, so the handles given
  // out here need no release.
  return static_cast<HICON>(LoadImageW(module_, MAKEINTRESOURCEW(resource), IMAGE_ICON, size, size, LR_SHARED));
}

void Win32WindowSystem::setWindowIcon(WindowHandle window, int iconResource) {
  // The big and small icons are each loaded at the system's size for them.
  SendMessageW(hwnd(window), WM_SETICON, ICON_BIG,
               reinterpret_cast<LPARAM>(loadIcon(iconResource, GetSystemMetrics(SM_CXICON))));
  SendMessageW(hwnd(window), WM_SETICON, ICON_SMALL,
               reinterpret_cast<LPARAM>(loadIcon(iconResource, GetSystemMetrics(SM_CXSMICON))));
}

void Win32WindowSystem::setForegroundWindow(WindowHandle window) { SetForegroundWindow(hwnd(window)); }

void Win32WindowSystem::redrawWindow(WindowHandle window) {
  RedrawWindow(hwnd(window), nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void Win32WindowSystem::bringToTopWithoutActivation(WindowHandle window) {
  SetWindowPos(hwnd(window), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

bool Win32WindowSystem::isMinimised(WindowHandle window) { return IsIconic(hwnd(window)) != FALSE; }

void Win32WindowSystem::paintIconCentred(WindowHandle window, int iconResource) {
  // Does nothing outside paint() for this same window.
  if (!paintingDc_ || paintingWindow_ != hwnd(window)) return;
  const int width = GetSystemMetrics(SM_CXICON);
  const int height = GetSystemMetrics(SM_CYICON);
  RECT client{};
  GetClientRect(paintingWindow_, &client);
  // Centring rounds up: a 33-pixel-wide client with a 32-pixel icon gives x = (33 - 32 + 1) / 2 =
  // 1.
  DrawIcon(paintingDc_, (client.right - width + 1) / 2, (client.bottom - height + 1) / 2,
           loadIcon(iconResource, width));
}

IconHandle Win32WindowSystem::loadIcon(int iconResource) {
  return reinterpret_cast<IconHandle>(loadIcon(iconResource, GetSystemMetrics(SM_CXICON)));
}

WindowHandle Win32WindowSystem::foregroundWindow() { return handle(GetForegroundWindow()); }

LParam Win32WindowSystem::sendMessage(WindowHandle window, MessageId message, WParam wParam, LParam lParam) {
  // The message number and both parameters pass to SendMessageW unchanged.
  return SendMessageW(hwnd(window), message, wParam, lParam);
}
