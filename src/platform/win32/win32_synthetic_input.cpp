/*
 * Sends one synthetic key press or release through SendInput, giving both the virtual key and its
 * mapped scan code.
 */
#include "platform/win32/win32_synthetic_input.h"

#include <windows.h>

void Win32SyntheticInput::sendKey(std::uint32_t virtualKey, bool keyUp) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = static_cast<WORD>(virtualKey);
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = keyUp ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &input, sizeof(input));
}
