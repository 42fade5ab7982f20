#include "platform/x11/keysym_virtual_keys.h"

#include <X11/keysym.h>

#include <algorithm>
#include <iterator>

namespace {

struct KeyPair {
  xcb_keysym_t keysym;
  std::uint32_t virtualKey;
};

// Runs of consecutive keysyms with consecutive virtual keys.
struct KeyRange {
  xcb_keysym_t first;
  xcb_keysym_t last;
  std::uint32_t firstKey;
};

constexpr KeyRange kRanges[] = {
    {XK_A, XK_Z, 'A'},   {XK_a, XK_z, 'A'},     {XK_0, XK_9, '0'},
    {XK_F1, XK_F24, 0x70}, {XK_KP_0, XK_KP_9, 0x60},
};

// A keysym found first in this table gives its virtual key; a virtual key
// found first gives its keysym, so each side-less code follows its left key.
constexpr KeyPair kPairs[] = {
    {XK_Shift_L, 0xA0},     {XK_Shift_L, 0x10},    {XK_Shift_R, 0xA1},
    {XK_Control_L, 0xA2},   {XK_Control_L, 0x11},  {XK_Control_R, 0xA3},
    {XK_Alt_L, 0xA4},       {XK_Alt_L, 0x12},      {XK_Alt_R, 0xA5},
    {XK_ISO_Level3_Shift, 0xA5},
    {XK_Meta_L, 0xA4},      {XK_Meta_R, 0xA5},     {XK_Super_L, 0x5B},
    {XK_Super_R, 0x5C},     {XK_Menu, 0x5D},       {XK_BackSpace, 0x08},
    {XK_Tab, 0x09},         {XK_ISO_Left_Tab, 0x09}, {XK_Return, 0x0D},
    {XK_Pause, 0x13},       {XK_Caps_Lock, 0x14},  {XK_Escape, 0x1B},
    {XK_space, 0x20},       {XK_Prior, 0x21},      {XK_Next, 0x22},
    {XK_End, 0x23},         {XK_Home, 0x24},       {XK_Left, 0x25},
    {XK_Up, 0x26},          {XK_Right, 0x27},      {XK_Down, 0x28},
    {XK_Print, 0x2C},       {XK_Insert, 0x2D},     {XK_Delete, 0x2E},
    {XK_Num_Lock, 0x90},    {XK_Scroll_Lock, 0x91},
    {XK_KP_Multiply, 0x6A}, {XK_KP_Add, 0x6B},     {XK_KP_Subtract, 0x6D},
    {XK_KP_Decimal, 0x6E},  {XK_KP_Divide, 0x6F},  {XK_KP_Enter, 0x0D},
    // The keypad without NumLock, as its navigation keys.
    {XK_KP_Home, 0x24},     {XK_KP_End, 0x23},     {XK_KP_Prior, 0x21},
    {XK_KP_Next, 0x22},     {XK_KP_Left, 0x25},    {XK_KP_Up, 0x26},
    {XK_KP_Right, 0x27},    {XK_KP_Down, 0x28},    {XK_KP_Insert, 0x2D},
    {XK_KP_Delete, 0x2E},   {XK_KP_Begin, 0x0C},
    // Punctuation of the US layout.
    {XK_semicolon, 0xBA},   {XK_equal, 0xBB},      {XK_comma, 0xBC},
    {XK_minus, 0xBD},       {XK_period, 0xBE},     {XK_slash, 0xBF},
    {XK_grave, 0xC0},       {XK_bracketleft, 0xDB}, {XK_backslash, 0xDC},
    {XK_bracketright, 0xDD}, {XK_apostrophe, 0xDE},
};

}  // namespace

std::uint32_t virtualKeyOfKeysym(xcb_keysym_t keysym) {
  for (const KeyRange& r : kRanges) {
    if (keysym >= r.first && keysym <= r.last) return r.firstKey + (keysym - r.first);
  }
  auto it = std::find_if(std::begin(kPairs), std::end(kPairs),
                         [keysym](const KeyPair& p) { return p.keysym == keysym; });
  return it == std::end(kPairs) ? 0 : it->virtualKey;
}

xcb_keysym_t keysymOfVirtualKey(std::uint32_t virtualKey) {
  // Letters type as lower case: the keysym a key's first column holds.
  for (const KeyRange& r : kRanges) {
    if (r.first == XK_A) continue;
    if (virtualKey >= r.firstKey && virtualKey <= r.firstKey + (r.last - r.first)) {
      return r.first + (virtualKey - r.firstKey);
    }
  }
  auto it = std::find_if(std::begin(kPairs), std::end(kPairs),
                         [virtualKey](const KeyPair& p) { return p.virtualKey == virtualKey; });
  return it == std::end(kPairs) ? XCB_NO_SYMBOL : it->keysym;
}
