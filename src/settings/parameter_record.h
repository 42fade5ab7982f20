#pragma once

#include <cstdint>
#include <string_view>

// The tolerant reading of the settings record.

// Yields the tokens of `text` between the delimiters comma, tab and line feed;
// runs of delimiters count as one, leading ones are skipped.
class RecordTokens {
 public:
  explicit RecordTokens(std::string_view text) : rest_(text) {}
  // False when no token is left.
  bool next(std::string_view& token);

 private:
  std::string_view rest_;
};

// A base-10 number: leading white space, an optional sign, then digits up to
// the first other character; 0 without digits. Saturates at the 32-bit range,
// as the platform's conversion does.
std::int32_t parseDecimal(std::string_view token);
