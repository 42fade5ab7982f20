/*
 * Splits the settings record into tokens and reads each one as a saturating 32-bit decimal.
 */
#include "settings/parameter_record.h"

#include <limits>

namespace {

constexpr std::string_view kDelimiters = ",\t\n";

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

bool RecordTokens::next(std::string_view& token) {
  const std::size_t start = rest_.find_first_not_of(kDelimiters);
  if (start == std::string_view::npos) {
    rest_ = {};
    return false;
  }
  rest_.remove_prefix(start);
  // find_first_of gives npos for the last token, and the min turns that into the length of the
  // remaining text.
  const std::size_t end = std::min(rest_.find_first_of(kDelimiters), rest_.size());
  token = rest_.substr(0, end);
  rest_.remove_prefix(end);
  return true;
}

std::int32_t parseDecimal(std::string_view token) {
  std::size_t i = 0;
  while (i < token.size() && isSpace(token[i])) ++i;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  // kLimit is 2^31, where accumulation stops: a negative result then reaches exactly INT32_MIN and
  // a positive one is cut back to INT32_MAX, so "-99999999999" gives -2147483648.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t value = 0;
  for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
    value = std::min(value * 10 + (token[i] - '0'), kLimit);
  }
  if (negative) return static_cast<std::int32_t>(-value);
  return static_cast<std::int32_t>(std::min<std::int64_t>(value, kLimit - 1));
}
