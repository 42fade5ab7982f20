/*
 * Parses fault rule lists in PANELSIM_FAIL's syntax into FaultRule values. Each comma-separated
 * rule is STAGE[#CODE][@N]:FAULT. Names are matched exactly against two tables, and a fault the
 * stage cannot produce is refused. parseFaults appends to the caller's list only once every rule
 * has parsed, so a bad list adds nothing.
 */
#include <cstdlib>

#include "panelsim.h"

namespace panelsim {
namespace {

template <typename T>
struct Named {
  const char* name;
  T value;
};

// Case-sensitive exact match; `out` is untouched when no entry matches.
template <typename T, std::size_t N>
bool lookUp(const Named<T> (&table)[N], const std::string& name, T& out) {
  for (const Named<T>& entry : table) {
    if (name == entry.name) {
      out = entry.value;
      return true;
    }
  }
  return false;
}

constexpr Named<Stage> kStages[] = {{"cbw", Stage::Cbw},
                                    {"data", Stage::Data},
                                    {"zlp", Stage::Zlp},
                                    {"reply", Stage::Reply},
                                    {"csw", Stage::Csw}};
constexpr Named<Fault> kFaults[] = {{"fail", Fault::Fail},
                                    {"short", Fault::Short},
                                    {"timeout", Fault::Timeout},
                                    {"stall", Fault::Stall},
                                    {"missing", Fault::Missing},
                                    {"failed-status", Fault::FailedStatus}};

// A fault the stage cannot have: nothing to find missing in a write, no
// status in a reply, and a zero-length packet cannot come short.
bool fitsStage(Fault fault, Stage stage) {
  // So "data:missing", "reply:failed-status" and "zlp:short" are each refused.
  const bool isRead = stage == Stage::Reply || stage == Stage::Csw;
  switch (fault) {
    case Fault::Missing: return isRead;
    case Fault::FailedStatus: return stage == Stage::Csw;
    case Fault::Short: return stage != Stage::Zlp;
    default: return true;
  }
}

// Decimal only, unlike the control channel's counts, which also take hex and octal. Accepts
// 0..1000000.
bool parseNumber(const std::string& s, int& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (*end != '\0' || v < 0 || v > 1000000) return false;
  out = static_cast<int>(v);
  return true;
}

// Splits at the first colon, so "cbw:fail:x" looks up "fail:x" and fails. The "@N" part is cut off
// before "#CODE", so "data#3@2:stall" gives code 3 and nth 2, while "data@2#3:stall" makes "2#3"
// the nth text and fails. Without '#' or '@', rule.code and rule.nth keep their defaults.
bool parseRule(const std::string& text, FaultRule& rule) {
  const auto colon = text.find(':');
  if (colon == std::string::npos || !lookUp(kFaults, text.substr(colon + 1), rule.fault)) return false;
  std::string head = text.substr(0, colon);
  if (auto at = head.find('@'); at != std::string::npos) {
    // "@0" is refused, since nth 0 is the value that fires on every match.
    if (!parseNumber(head.substr(at + 1), rule.nth) || rule.nth == 0) return false;
    head.resize(at);
  }
  if (auto hash = head.find('#'); hash != std::string::npos) {
    if (!parseNumber(head.substr(hash + 1), rule.code)) return false;
    head.resize(hash);
  }
  return lookUp(kStages, head, rule.stage) && fitsStage(rule.fault, rule.stage);
}

}  // namespace

const char* const kFaultSyntax =
    "STAGE[#CODE][@N]:FAULT[,...] with STAGE cbw, data, zlp, reply or csw and FAULT fail, short, "
    "timeout, stall, missing (reads) or failed-status (csw)";

// Empty text never enters the loop: it succeeds and adds nothing. An empty rule, as in "a,,b" or a
// leading comma, has no colon and fails parseRule.
bool parseFaults(const std::string& text, std::vector<FaultRule>& rules) {
  std::vector<FaultRule> parsed;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    FaultRule rule;
    if (!parseRule(text.substr(start, end - start), rule)) return false;
    parsed.push_back(rule);
    start = end + 1;
    // Without this check "cbw:fail," would leave the loop with start equal to the text size and
    // succeed.
    if (start == text.size() && text.back() == ',') return false;
  }
  rules.insert(rules.end(), parsed.begin(), parsed.end());
  return true;
}

}  // namespace panelsim
