#pragma once

// The core's texts are UTF-8; every Win32 call takes UTF-16.

#include <string>
#include <string_view>

std::wstring toUtf16(std::string_view text);
std::string toUtf8(std::wstring_view text);
