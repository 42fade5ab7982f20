#pragma once

#include <string>

// An edit's text as a base-10 number: its leading digits (after blanks and a
// sign); 0 for empty or non-numeric text. Values beyond int saturate.
int EditNumber(const std::string& text);
