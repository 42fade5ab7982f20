/*
 * Converts an edit's text with strtol and clamps the long result to int's range.
 */
#include "settings/edit_number.h"

#include <climits>
#include <cstdlib>

int EditNumber(const std::string& text) {
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}
