/*
 * Checks the mapping between X keysyms and virtual-key codes in both directions. Each listed
 * keysym must map to its virtual key. Where typesIt is set, the virtual key must map back to that
 * same keysym. Virtual keys with no side map to the left-hand key, and a code with no keysym maps
 * to XCB_NO_SYMBOL.
 */
#include "platform/x11/keysym_virtual_keys.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace {

struct KeyCase {
  xcb_keysym_t keysym;
  std::uint32_t virtualKey;
  bool typesIt;  // the keysym is the one the virtual key is typed with
  // Printed with any failing expectation for the case.
  const char* why;
};

TEST(KeysymVirtualKeysTest, KeysymsAndVirtualKeysMatchBothWays) {
  const KeyCase cases[] = {
      {XK_c, 'C', true, "letters type as lower case"},
      {XK_C, 'C', false, "upper case is the same key"},
      {XK_7, '7', true, "digits are their own code"},
      {XK_F12, 0x7B, true, "F1 is 0x70"},
      {XK_KP_3, 0x63, true, "keypad digits from 0x60"},
      {XK_Control_L, 0xA2, true, "hooks tell the left Control apart"},
      {XK_Control_R, 0xA3, true, "and the right one"},
      {XK_Alt_L, 0xA4, true, "left Alt"},
      {XK_Return, 0x0D, true, "Enter"},
      {XK_KP_Enter, 0x0D, false, "the keypad's Enter is Enter"},
      {XK_bracketleft, 0xDB, true, "punctuation of the US layout"},
      {XK_eacute, 0, false, "a keysym without a virtual key"},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(virtualKeyOfKeysym(c.keysym), c.virtualKey) << c.why;
    // The reverse check is skipped for aliases such as XK_C and XK_KP_Enter, and for keysyms with
    // no virtual key. Their virtual key types another keysym, or none.
    if (c.typesIt) {
      EXPECT_EQ(keysymOfVirtualKey(c.virtualKey), c.keysym) << c.why;
    }
  }
}

TEST(KeysymVirtualKeysTest, SideLessModifiersAreTypedWithTheLeftKey) {
  EXPECT_EQ(keysymOfVirtualKey(0x10), static_cast<xcb_keysym_t>(XK_Shift_L));
  EXPECT_EQ(keysymOfVirtualKey(0x11), static_cast<xcb_keysym_t>(XK_Control_L));
  EXPECT_EQ(keysymOfVirtualKey(0x12), static_cast<xcb_keysym_t>(XK_Alt_L));
  // 0xFF has no keysym, so the result is XCB_NO_SYMBOL.
  EXPECT_EQ(keysymOfVirtualKey(0xFF), static_cast<xcb_keysym_t>(XCB_NO_SYMBOL));
}

}  // namespace
