#include "app/vid_pid.h"

#include <charconv>

namespace {

// Separator plus the four characters of "VID_" or "PID_".
constexpr std::size_t kPrefix = 5;

// The leading hexadecimal digits of name[begin, end); false when there are none.
bool readHex(std::string_view name, std::size_t begin, std::size_t end, int& out) {
  if (begin >= end || end > name.size()) return false;
  const char* first = name.data() + begin;
  return std::from_chars(first, name.data() + end, out, 16).ptr != first;
}

}  // namespace

bool ParseVidPid(std::string_view name, VidPid& out) {
  const std::size_t hash = name.find('#');
  if (hash == std::string_view::npos) return false;
  const std::size_t amp = name.find('&', hash);
  if (amp == std::string_view::npos) return false;
  const std::size_t next = name.find('#', amp);
  if (next == std::string_view::npos) return false;
  VidPid ids;
  if (!readHex(name, hash + kPrefix, amp, ids.vid) || !readHex(name, amp + kPrefix, next, ids.pid)) {
    return false;
  }
  out = ids;
  return true;
}
