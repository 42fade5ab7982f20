#include "platform/win32/dialog_template_memory.h"

#include <windows.h>
// The platform headers below need windows.h first.
#include <commctrl.h>

#include <string_view>

#include "platform/win32/utf16.h"

namespace {

// Appends the words of `text` and its terminator.
void putText(std::vector<WORD>& out, std::wstring_view text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

void putDword(std::vector<WORD>& out, DWORD value) {
  out.push_back(LOWORD(value));
  out.push_back(HIWORD(value));
}

// Each item starts on a DWORD boundary.
void alignDword(std::vector<WORD>& out) {
  if (out.size() % 2 != 0) out.push_back(0);
}

// Ids are words in a DLGTEMPLATE; kIdStatic becomes 0xFFFF, the platform's own.
WORD controlId(int id) { return static_cast<WORD>(id); }

void putControl(std::vector<WORD>& out, const ControlTemplate& c) {
  alignDword(out);
  putDword(out, controlStyle(c));
  putDword(out, 0);  // extended style
  for (int v : {c.x, c.y, c.width, c.height}) out.push_back(static_cast<WORD>(v));
  out.push_back(controlId(c.id));
  putText(out, controlClassName(c.kind));
  putText(out, toUtf16(c.text));
  out.push_back(0);  // no creation data
}

}  // namespace

const wchar_t* controlClassName(ControlKind kind) {
  switch (kind) {
    case ControlKind::Label:
      return L"STATIC";
    case ControlKind::Edit:
      return L"EDIT";
    case ControlKind::Slider:
      return TRACKBAR_CLASSW;
    default:
      return L"BUTTON";
  }
}

DWORD controlStyle(const ControlTemplate& c) {
  DWORD style = WS_CHILD | WS_VISIBLE | (c.groupStart ? WS_GROUP : 0);
  switch (c.kind) {
    case ControlKind::Label:
      return style | SS_LEFT;
    case ControlKind::PushButton:
      return style | WS_TABSTOP | (c.id == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    case ControlKind::CheckBox:
      return style | WS_TABSTOP | BS_AUTOCHECKBOX;
    case ControlKind::ThreeStateCheckBox:
      return style | WS_TABSTOP | BS_AUTO3STATE;
    case ControlKind::RadioButton:
      return style | (c.groupStart ? WS_TABSTOP : 0) | BS_AUTORADIOBUTTON;
    case ControlKind::Edit:
      return style | WS_TABSTOP | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL;
    case ControlKind::Slider:
      return style | WS_TABSTOP | TBS_HORZ | TBS_BOTH | TBS_NOTICKS;
    case ControlKind::GroupBox:
      return style | BS_GROUPBOX;
  }
  return style;
}

// A fixed-size popup with caption and system menu, in the template's font.
DWORD dialogStyle(const DialogTemplate& d) {
  return WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER | (d.visible ? WS_VISIBLE : 0);
}

std::vector<WORD> dialogTemplateMemory(const DialogTemplate& d) {
  std::vector<WORD> out;
  putDword(out, dialogStyle(d));
  putDword(out, 0);  // extended style
  out.push_back(static_cast<WORD>(d.controls.size()));
  for (int v : {0, 0, d.width, d.height}) out.push_back(static_cast<WORD>(v));
  out.push_back(0);  // no menu
  out.push_back(0);  // the dialog class
  putText(out, toUtf16(d.caption));
  out.push_back(static_cast<WORD>(d.fontPoints));
  putText(out, toUtf16(d.fontName));
  for (const ControlTemplate& c : d.controls) putControl(out, c);
  return out;
}
