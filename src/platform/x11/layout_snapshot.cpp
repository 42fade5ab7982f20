/*
 * Turns a LayoutSnapshot into line-based text and back. formatSnapshot writes a header line, then
 * one "key value" line for each field, with each output's lines after its output line;
 * parseSnapshot cuts the text into lines and hands each to Parser, which fills the snapshot and
 * reports the first bad line by its number. Names go through escaped and unescaped, number lists
 * through joined and numbers, so that a line end inside a name cannot split a line.
 */
#include "platform/x11/layout_snapshot.h"

#include <charconv>
#include <cstdio>
#include <limits>

namespace {

// The first line of every record; parseSnapshot rejects text whose first line differs.
constexpr std::string_view kHeader = "kelvaro display layout 1";
// Far above what a desktop has; a record beyond them is not ours.
constexpr std::size_t kMaxOutputs = 64;
// Caps both the global mode list and each output's offers list.
constexpr std::size_t kMaxModes = 4096;

// Names are the rest of their line: a line end in one (or the escape) is
// written as %XX.
std::string escaped(std::string_view name) {
  // For example the name a%b is written a%25b, and a line feed inside a name becomes %0A.
  std::string out;
  for (const char c : name) {
    if (c == '%' || c == '\n' || c == '\r') {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

// Every '%' must be followed by two hex digits in either case; a short tail such as "a%2" or a
// non-hex pair such as "a%zz" fails.
bool unescaped(std::string_view text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    unsigned value = 0;
    // The two digits sit at i+1 and i+2, so both must fall inside the text.
    if (i + 2 >= text.size()) return false;
    const auto r = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
    if (r.ec != std::errc() || r.ptr != text.data() + i + 3) return false;
    out += static_cast<char>(value);
    i += 2;
  }
  return true;
}

// Numbers separated by single spaces; an empty list gives an empty string, which numbers() reads
// back as an empty list.
template <class T>
std::string joined(const T& values) {
  std::string out;
  for (const auto v : values) {
    if (!out.empty()) out += ' ';
    out += std::to_string(v);
  }
  return out;
}

// Reads whitespace-separated numbers, all of `text`.
template <class T>
bool numbers(std::string_view text, std::vector<T>& out, std::size_t max) {
  // Spaces may lead, trail or repeat; any other character right after a number fails, and so does
  // a value outside T's range, since from_chars rejects it.
  out.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    T value{};
    const auto r = std::from_chars(text.data() + i, text.data() + text.size(), value);
    // The count is checked before the push, so exactly `max` numbers pass and one more fails.
    if (r.ec != std::errc() || out.size() == max) return false;
    out.push_back(value);
    i = static_cast<std::size_t>(r.ptr - text.data());
    if (i < text.size() && text[i] != ' ') return false;
  }
  return true;
}

// Exactly `count` numbers, no more and no fewer.
template <class T>
bool fixedNumbers(std::string_view text, std::size_t count, std::vector<T>& out) {
  return numbers(text, out, count) && out.size() == count;
}

// Dispatches each line by its key. Keys up to output describe the screen, and the rest apply to
// the last output, so they fail before the first output line. A second token line fails, while
// other repeated keys overwrite the earlier value.
class Parser {
 public:
  Parser(LayoutSnapshot& out, std::string& error) : out_(out), error_(error) {}

  bool line(std::size_t number, std::string_view key, std::string_view value) {
    number_ = number;
    if (key == "token") return (out_.token.empty() && unescaped(value, out_.token)) || fail("token");
    if (key == "screen") return screen(value);
    if (key == "primary") return unescaped(value, out_.primary) || fail("primary");
    if (key == "monitor") return unescaped(value, out_.monitor) || fail("monitor");
    if (key == "modes") return numbers(value, out_.modes, kMaxModes) || fail("modes");
    if (key == "output") return output(value);
    if (out_.outputs.empty()) return fail("a value before the first output");
    SnapshotOutput& o = out_.outputs.back();
    if (key == "on") return on(value, o);
    if (key == "mode-name") return unescaped(value, o.modeName) || fail("mode-name");
    if (key == "transform") return transform(value, o);
    if (key == "filter") return unescaped(value, o.filter) || fail("filter");
    if (key == "offers") return numbers(value, o.offers, kMaxModes) || fail("offers");
    return fail("an unknown key");
  }

  // Only token and screen are required; width becomes positive only through a valid screen line,
  // so a positive width shows that one was read.
  bool complete() {
    if (out_.token.empty()) {
      error_ = "no token";
    } else if (out_.width <= 0) {
      error_ = "no screen";
    } else {
      return true;
    }
    return false;
  }

 private:
  bool fail(const char* what) {
    error_ = "line " + std::to_string(number_) + ": " + what;
    return false;
  }

  // Both sizes must be positive.
  bool screen(std::string_view value) {
    std::vector<int> v;
    if (!fixedNumbers(value, 2, v) || v[0] <= 0 || v[1] <= 0) return fail("screen");
    out_.width = v[0];
    out_.height = v[1];
    return true;
  }

  bool output(std::string_view value) {
    // At most kMaxOutputs outputs, and an output name may not be empty.
    if (out_.outputs.size() == kMaxOutputs) return fail("too many outputs");
    SnapshotOutput o;
    if (!unescaped(value, o.name) || o.name.empty()) return fail("output");
    out_.outputs.push_back(std::move(o));
    return true;
  }

  // Seven numbers: crtc, mode, width, height, x, y and rotation, read as 64-bit so that ids up to
  // the uint32 maximum fit and negative ones are caught. For example "on 63 71 1920 1080 -1920 0
  // 1" passes, while a width of 40000 fails because it is above the int16 maximum of 32767.
  bool on(std::string_view value, SnapshotOutput& o) {
    std::vector<std::int64_t> v;
    if (!fixedNumbers(value, 7, v)) return fail("on");
    constexpr std::int64_t kMaxId = std::numeric_limits<std::uint32_t>::max();
    constexpr std::int64_t kMaxCoordinate = std::numeric_limits<std::int16_t>::max();
    const bool valid = v[0] > 0 && v[0] <= kMaxId && v[1] > 0 && v[1] <= kMaxId && v[2] > 0 &&
                       v[2] <= kMaxCoordinate && v[3] > 0 && v[3] <= kMaxCoordinate &&
                       v[4] >= -kMaxCoordinate && v[4] <= kMaxCoordinate && v[5] >= -kMaxCoordinate &&
                       v[5] <= kMaxCoordinate && v[6] > 0 && v[6] <= 0xFFFF;
    if (!valid) return fail("on");
    o.on = true;
    o.crtc = static_cast<std::uint32_t>(v[0]);
    o.mode = static_cast<std::uint32_t>(v[1]);
    o.width = static_cast<int>(v[2]);
    o.height = static_cast<int>(v[3]);
    o.x = static_cast<int>(v[4]);
    o.y = static_cast<int>(v[5]);
    o.rotation = static_cast<std::uint16_t>(v[6]);
    return true;
  }

  // Exactly nine numbers, stored in the order they are written.
  bool transform(std::string_view value, SnapshotOutput& o) {
    std::vector<std::int32_t> v;
    if (!fixedNumbers(value, o.transform.size(), v)) return fail("transform");
    std::copy(v.begin(), v.end(), o.transform.begin());
    return true;
  }

  LayoutSnapshot& out_;
  std::string& error_;
  std::size_t number_ = 0;
};

}  // namespace

// The on, mode-name, transform and filter lines appear only for an output that is on; the last
// line also ends in a line feed, which parseSnapshot requires.
std::string formatSnapshot(const LayoutSnapshot& layout) {
  std::string out(kHeader);
  out += "\ntoken " + escaped(layout.token);
  out += "\nscreen " + std::to_string(layout.width) + " " + std::to_string(layout.height);
  out += "\nprimary " + escaped(layout.primary);
  out += "\nmonitor " + escaped(layout.monitor);
  out += "\nmodes " + joined(layout.modes);
  for (const SnapshotOutput& o : layout.outputs) {
    out += "\noutput " + escaped(o.name);
    if (o.on) {
      out += "\non " + joined(std::vector<std::int64_t>{o.crtc, o.mode, o.width, o.height, o.x, o.y,
                                                          o.rotation});
      out += "\nmode-name " + escaped(o.modeName);
      out += "\ntransform " + joined(o.transform);
      out += "\nfilter " + escaped(o.filter);
    }
    out += "\noffers " + joined(o.offers);
  }
  out += '\n';
  return out;
}

// Clears `out` first. The header must fill the whole first line, so any further text on that line
// fails.
bool parseSnapshot(std::string_view text, LayoutSnapshot& out, std::string& error) {
  out = {};
  if (text.substr(0, kHeader.size()) != kHeader ||
      (text.size() > kHeader.size() && text[kHeader.size()] != '\n')) {
    error = "line 1: not a layout record";
    return false;
  }
  Parser parser(out, error);
  std::size_t number = 1;
  // Text that is only the header leaves no lines, so complete() then fails with no token.
  std::size_t at = std::min(text.size(), kHeader.size() + 1);
  while (at < text.size()) {
    ++number;
    const std::size_t end = text.find('\n', at);
    // Every line, the last one included, must end in a line feed.
    if (end == std::string_view::npos) {
      error = "line " + std::to_string(number) + ": no line end";
      return false;
    }
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    // A line without a space is all key with an empty value; an empty line has an empty key, which
    // Parser rejects.
    const std::size_t space = line.find(' ');
    const std::string_view key = line.substr(0, space);
    const std::string_view value = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    if (!parser.line(number, key, value)) return false;
  }
  return parser.complete();
}

// Rotation 1 is left out, and any transform other than the identity shows only as "transformed";
// for example "screen 3840x1080; primary none; output A 1920x1080+1920+0".
std::string describeSnapshot(const LayoutSnapshot& layout) {
  std::string out = "screen " + std::to_string(layout.width) + "x" + std::to_string(layout.height);
  out += "; primary " + (layout.primary.empty() ? std::string("none") : layout.primary);
  for (const SnapshotOutput& o : layout.outputs) {
    out += "; output " + o.name + " ";
    if (!o.on) {
      out += "off";
      continue;
    }
    out += std::to_string(o.width) + "x" + std::to_string(o.height) + "+" + std::to_string(o.x) + "+" +
           std::to_string(o.y);
    if (o.rotation != 1) out += " rotation " + std::to_string(o.rotation);
    if (o.transform != SnapshotOutput::kIdentity) out += " transformed";
  }
  return out;
}
