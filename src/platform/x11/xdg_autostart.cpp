#include "platform/x11/xdg_autostart.h"

#include <cerrno>

#include "platform/x11/own_files.h"

namespace {

constexpr const char* kFileName = "kelvaro.desktop";
constexpr std::string_view kMark = "X-Kelvaro-Autostart=true";
constexpr std::string_view kExecKey = "Exec=";
// The platform's code for a write that did not reach the disk.
constexpr RegistryResult kRegistryWriteFault = 29;

RegistryResult resultOf(int error) {
  if (error == 0) return kRegistrySuccess;
  return error == EACCES || error == EPERM || error == EROFS || error == ELOOP ? kRegistryAccessDenied
                                                                              : kRegistryWriteFault;
}

// The program of the value: a path in double quotes (which on Linux may
// itself hold quotes), or a bare path.
std::string_view programOfCommandLine(std::string_view commandLine) {
  if (commandLine.size() >= 2 && commandLine.front() == '"' && commandLine.back() == '"') {
    return commandLine.substr(1, commandLine.size() - 2);
  }
  return commandLine;
}

std::string entryText(std::string_view program) {
  std::string text = "[Desktop Entry]\nType=Application\nName=Kelvaro\n";
  text += "Comment=Shows the desktop on the Kelvaro e-ink panel\n";
  text += kExecKey;
  text += execValueOf(program);
  text += '\n';
  text += kMark;
  text += '\n';
  return text;
}

// The next line of `text`, without its end (a line feed, or a carriage
// return and line feed as an entry edited on Windows has).
std::string_view takeLine(std::string_view& text) {
  const std::size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

// The value of `key=` in the text, undoing the string escapes of the format.
bool entryValue(std::string_view text, std::string_view keyEq, std::string& out) {
  while (!text.empty()) {
    const std::string_view line = takeLine(text);
    if (!line.starts_with(keyEq)) continue;
    out.clear();
    const std::string_view raw = line.substr(keyEq.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] != '\\' || i + 1 == raw.size()) {
        out += raw[i];
        continue;
      }
      switch (raw[++i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        default: out += '\\'; out += raw[i];
      }
    }
    return true;
  }
  return false;
}

bool hasLine(std::string_view text, std::string_view wanted) {
  while (!text.empty()) {
    if (takeLine(text) == wanted) return true;
  }
  return false;
}

}  // namespace

std::string execValueOf(std::string_view program) {
  // The argument in double quotes, with " ` $ \ escaped, and % doubled...
  std::string argument = "\"";
  for (const char c : program) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') argument += '\\';
    if (c == '%') argument += '%';
    argument += c;
  }
  argument += '"';
  // ...then written as a string value, whose own escapes come last.
  std::string value;
  for (const char c : argument) {
    switch (c) {
      case '\\': value += "\\\\"; break;
      case '\n': value += "\\n"; break;
      case '\t': value += "\\t"; break;
      case '\r': value += "\\r"; break;
      default: value += c;
    }
  }
  return value;
}

bool programOfExec(std::string_view exec, std::string& program) {
  program.clear();
  std::size_t i = 0;
  if (!exec.empty() && exec[0] == '"') {
    for (i = 1; i < exec.size() && exec[i] != '"'; ++i) {
      if (exec[i] == '\\' && i + 1 < exec.size()) ++i;
      program += exec[i];
    }
    if (i == exec.size()) return false;  // not closed
  } else {
    for (; i < exec.size() && exec[i] != ' '; ++i) program += exec[i];
  }
  std::string unescaped;
  for (std::size_t k = 0; k < program.size(); ++k) {
    unescaped += program[k];
    if (program[k] == '%' && k + 1 < program.size() && program[k + 1] == '%') ++k;
  }
  program = unescaped;
  return !program.empty();
}

XdgAutostart::XdgAutostart(const std::string& configDirectory)
    : directory_(configDirectory.empty() ? "" : configDirectory + "/autostart"),
      path_(directory_.empty() ? "" : directory_ + "/" + kFileName) {}

int XdgAutostart::owner() const {
  std::string text;
  const int error = readOwnFile(path_, text);
  if (error == ENOENT) return 0;
  return error == 0 && hasLine(text, kMark) ? 1 : -1;
}

RegistryResult XdgAutostart::read(std::string& commandLine) {
  error_.clear();
  std::string text;
  const int readError = path_.empty() ? ENOENT : readOwnFile(path_, text);
  if (readError != 0 && readError != ENOENT) failed(readError, "cannot read the autostart entry ");
  if (readError != 0 || !hasLine(text, kMark)) return kRegistryNotFound;
  std::string exec;
  std::string program;
  if (!entryValue(text, kExecKey, exec) || !programOfExec(exec, program)) return kRegistryNotFound;
  commandLine = '"' + program + '"';
  return kRegistrySuccess;
}

RegistryResult XdgAutostart::write(std::string_view commandLine) {
  error_.clear();
  if (path_.empty()) return refuse("there is no config directory for the autostart entry");
  std::string text;
  const int readError = readOwnFile(path_, text);
  if (readError == 0 && !hasLine(text, kMark)) {
    return refuse("the autostart entry " + path_ + " is another program's");
  }
  if (readError != 0 && readError != ENOENT) return failed(readError, "cannot read the autostart entry ");
  if (!markedWritable(path_)) return refuse("the autostart entry " + path_ + " is marked read-only");
  int error = makeDirectories(directory_);
  if (error == 0) error = replaceOwnFile(path_, entryText(programOfCommandLine(commandLine)));
  return failed(error, "cannot write the autostart entry ");
}

RegistryResult XdgAutostart::remove() {
  error_.clear();
  if (path_.empty()) return refuse("there is no config directory for the autostart entry");
  if (owner() <= 0) return kRegistryNotFound;
  if (!markedWritable(path_)) return refuse("the autostart entry " + path_ + " is marked read-only");
  return failed(removeOwnFile(path_), "cannot remove the autostart entry ");
}

RegistryResult XdgAutostart::refuse(std::string why) {
  error_ = std::move(why);
  return kRegistryAccessDenied;
}

RegistryResult XdgAutostart::failed(int error, const char* what) {
  if (error != 0) error_ = what + path_ + ": " + ownFileError(error);
  return resultOf(error);
}
