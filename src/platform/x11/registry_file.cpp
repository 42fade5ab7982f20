/*
 * Turns the settings tree into text and back. formatRegistryFile writes each key as a quoted path
 * in brackets, followed by one line per value. parseRegistryFile reads such text line by line into
 * a map keyed by lower-case path, and files each key's values by lower-case name. appendQuoted and
 * readQuoted share one escape scheme, so quoting a text and reading it back gives its bytes again.
 * A value line is a quoted name, '=', a type word from kTypeNames, ':' and a payload whose form
 * depends on the type; failures put a reason in `error`.
 */
#include "platform/x11/registry_file.h"

#include <charconv>

namespace {

constexpr std::string_view kHeader =
    "# Kelvaro settings: each [\"key\"] is followed by its values. Text is quoted with the\n"
    "# escapes \\\\ \\\" \\n \\r \\t \\xHH.\n";

struct TypeName {
  RegistryType type;
  std::string_view name;
};
// Writing and reading both search this one table, so a type and its word stay matched in both
// directions.
constexpr TypeName kTypeNames[] = {{RegistryType::String, "string"},
                                   {RegistryType::ExpandString, "expand"},
                                   {RegistryType::Dword, "dword"},
                                   {RegistryType::Binary, "binary"}};
constexpr char kHexDigits[] = "0123456789abcdef";

// Bytes are taken as unsigned, so UTF-8 bytes of 0x80 and above pass through as they are. Only the
// five named escapes and the other control bytes (below 0x20, and 0x7F) are escaped; byte 0x1B,
// for example, becomes \x1b through the two nibble lookups.
void appendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\x";
          out += kHexDigits[c >> 4];
          out += kHexDigits[c & 0xF];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

// Returns -1 for a character that is not a hex digit. Both cases are read, though only lower case
// is written.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted text at the start of `line`, moving past it.
bool readQuoted(std::string_view& line, std::string& out, std::string& error) {
  // Scanning starts just past the opening quote. On success `line` is moved past the closing quote
  // so the caller can check what follows; on failure `line` is left as it was.
  if (line.empty() || line[0] != '"') {
    error = "a quoted name or text was expected";
    return false;
  }
  out.clear();
  for (std::size_t i = 1; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      line.remove_prefix(i + 1);
      return true;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash as the last character leaves the loop, so it is reported as an unclosed quote.
    if (++i == line.size()) break;
    switch (line[i]) {
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'x': {
        // The check i + 2 < size guards the reads at i + 1 and i + 2, and lo stays -1 when hi is
        // already bad, so one test covers both digits. \x4 followed by the closing quote fails,
        // because a quote is not a hex digit.
        const int hi = i + 2 < line.size() ? hexValue(line[i + 1]) : -1;
        const int lo = hi >= 0 ? hexValue(line[i + 2]) : -1;
        if (lo < 0) {
          error = "\\x needs two hex digits";
          return false;
        }
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        break;
      }
      default:
        error = std::string("unknown escape \\") + line[i];
        return false;
    }
  }
  error = "a quote is not closed";
  return false;
}

// A dword is rebuilt from up to four little-endian data bytes, so shorter data gives only the low
// bytes. Binary data is written as two lower-case hex digits per byte.
void appendValue(std::string& out, const StoredValue& v) {
  appendQuoted(out, v.name);
  out += '=';
  for (const TypeName& t : kTypeNames) {
    if (t.type == v.type) out += t.name;
  }
  out += ':';
  switch (v.type) {
    case RegistryType::String:
    case RegistryType::ExpandString:
      appendQuoted(out, v.data);
      break;
    case RegistryType::Dword: {
      std::uint32_t value = 0;
      for (std::size_t i = 0; i < 4 && i < v.data.size(); ++i)
        value |= std::uint32_t{static_cast<unsigned char>(v.data[i])} << (8 * i);
      out += std::to_string(value);
      break;
    }
    case RegistryType::Binary:
      for (const char ch : v.data) {
        out += kHexDigits[static_cast<unsigned char>(ch) >> 4];
        out += kHexDigits[static_cast<unsigned char>(ch) & 0xF];
      }
      break;
  }
  out += '\n';
}

// Each branch consumes its payload from the front, and anything left afterwards fails the line.
// from_chars rejects a sign and anything above 2^32-1 (4294967296 is out of range). The number is
// stored as four little-endian bytes, the form appendValue reads.
bool parsePayload(std::string_view payload, StoredValue& v, std::string& error) {
  switch (v.type) {
    case RegistryType::String:
    case RegistryType::ExpandString:
      if (!readQuoted(payload, v.data, error)) return false;
      break;
    case RegistryType::Dword: {
      std::uint32_t value = 0;
      const auto [end, ec] = std::from_chars(payload.data(), payload.data() + payload.size(), value);
      if (ec != std::errc{} || end == payload.data()) {
        error = "a dword needs a number from 0 to 4294967295";
        return false;
      }
      payload.remove_prefix(static_cast<std::size_t>(end - payload.data()));
      v.data.assign(4, '\0');
      for (int i = 0; i < 4; ++i) v.data[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
      break;
    }
    case RegistryType::Binary:
      v.data.clear();
      // Pairs are read while the next character is a hex digit. An odd count of digits fails here,
      // while a non-hex character stops the loop and is then reported as trailing text. An empty
      // payload gives empty data.
      while (!payload.empty() && hexValue(payload[0]) >= 0) {
        if (payload.size() < 2 || hexValue(payload[1]) < 0) {
          error = "binary data needs pairs of hex digits";
          return false;
        }
        v.data += static_cast<char>(hexValue(payload[0]) * 16 + hexValue(payload[1]));
        payload.remove_prefix(2);
      }
      break;
  }
  if (!payload.empty()) {
    error = "the line goes on after its value";
    return false;
  }
  return true;
}

// The type word is everything between '=' and the first ':'. v.name keeps its case here; the
// caller files it under the lower-case name.
bool parseValue(std::string_view line, StoredValue& v, std::string& error) {
  if (!readQuoted(line, v.name, error)) return false;
  if (line.empty() || line[0] != '=') {
    error = "= was expected after the value's name";
    return false;
  }
  line.remove_prefix(1);
  const std::size_t colon = line.find(':');
  const std::string_view type = line.substr(0, colon);
  bool known = false;
  for (const TypeName& t : kTypeNames) {
    if (t.name == type) {
      v.type = t.type;
      known = true;
    }
  }
  if (colon == std::string_view::npos || !known) {
    error = "the value's type is not string, expand, dword or binary";
    return false;
  }
  return parsePayload(line.substr(colon + 1), v, error);
}

}  // namespace

// Only A-Z are changed. Other bytes, UTF-8 sequences among them, are kept, so names that differ
// only in non-ASCII case stay distinct.
std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Keys come out in map order, that is by lower-case path, and each key's values by lower-case
// name. The header comes first, so written text always starts with comment lines.
std::string formatRegistryFile(const StoredKeys& keys) {
  std::string out(kHeader);
  for (const auto& [id, key] : keys) {
    out += '[';
    appendQuoted(out, key.path);
    out += "]\n";
    for (const auto& [name, value] : key.values) appendValue(out, value);
  }
  return out;
}

// Reading goes on past bad lines, and `error` keeps only the first one. Its 1-based line number
// counts comment and blank lines too. A key path repeated in any case merges into one entry and
// takes the later spelling; a repeated value name replaces the earlier value.
bool parseRegistryFile(std::string_view text, StoredKeys& out, std::string& error) {
  out.clear();
  error.clear();
  StoredKey* key = nullptr;
  bool afterBadKey = false;  // the last key line could not be read
  int number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line needs no line feed: when none is found, the rest of the text is taken.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::string why;
    bool good = true;
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      line.remove_prefix(1);
      std::string path;
      good = readQuoted(line, path, why);
      if (good && line != "]") {
        why = "a key line ends with ]";
        good = false;
      }
      // A bad key line clears `key`, so its value lines fall into the !key branch below and are
      // skipped without errors of their own.
      key = good ? &out[lowerAscii(path)] : nullptr;
      if (key) key->path = path;
      afterBadKey = !good;
    } else if (!key) {
      // The values of a key that could not be read go with it, unremarked.
      if (afterBadKey) continue;
      why = "a value comes before any key";
      good = false;
    } else {
      StoredValue v;
      good = parseValue(line, v, why);
      if (good) key->values[lowerAscii(v.name)] = std::move(v);
    }
    if (!good && error.empty()) error = "line " + std::to_string(number) + ": " + why;
  }
  return error.empty();
}
