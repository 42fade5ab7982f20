#pragma once

// The core's texts are UTF-8; every Win32 call takes UTF-16.

#include <string>
#include <string_view>

std::wstring toWide(std::string_view utf8);
std::string toUtf8(std::wstring_view wide);
