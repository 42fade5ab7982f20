#pragma once

#include <cstdint>

// A warning with the caption "警告" and an OK button: the timed box where the
// program has bound it (it closes itself after `timeoutMs`), else a plain box
// that waits for the user.
void ShowWarningBox(const char* text, std::uint32_t timeoutMs);
