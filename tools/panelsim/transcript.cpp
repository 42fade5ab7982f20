#include "transcript.h"

#include <cstdio>
#include <string>

namespace panelsim {
namespace {

// A status query and a stop command, over and over, is what an idle program
// sends: cycles of two lines are folded, longer ones are written out.
constexpr int kLongestCycle = 2;

}  // namespace

std::string jsonLine(const TranscriptLine& line) {
  char fields[160];
  if (line.repeat > 0) {
    std::snprintf(fields, sizeof fields, "{\"repeat\":%llu,\"lines\":%d}\n",
                  static_cast<unsigned long long>(line.repeat), line.lines);
    return fields;
  }
  const Command& c = line.command;
  std::snprintf(fields, sizeof fields,
                "{\"opcode\":%d,\"code\":%d,\"address\":%u,\"length\":%u,\"data\":%u,\"ok\":%s",
                c.opcode, c.code, c.address, c.length, c.data, c.ok ? "true" : "false");
  std::string text = fields;
  if (c.dataWrites > 0) text += ",\"writes\":" + std::to_string(c.dataWrites);
  if (!c.received) text += ",\"received\":false";
  if (!c.violation.empty()) text += ",\"violation\":\"" + c.violation + "\"";
  return text + "}\n";
}

void Transcript::add(const Command& c) {
  ++commands_;
  if (counting_) {
    if (c == nextInRepeat()) {
      ++lines_.back().repeat;
      return;
    }
    close();
  }
  if (startsRepeat(c)) return;
  lines_.push_back({c});
  ++commandLinesInRow_;
}

// The command that goes on the repeat being counted.
const Command& Transcript::nextInRepeat() const {
  const TranscriptLine& r = lines_.back();
  const std::size_t cycleStart = lines_.size() - 1 - r.lines;
  return lines_[cycleStart + r.repeat % r.lines].command;
}

bool Transcript::startsRepeat(const Command& c) {
  for (int n = 1; n <= kLongestCycle && std::size_t(n) <= commandLinesInRow_; ++n) {
    if (lines_[lines_.size() - n].command == c) {
      lines_.push_back({Command{}, 1, n});
      counting_ = true;
      return true;
    }
  }
  return false;
}

void Transcript::close() {
  if (!counting_) return;
  counting_ = false;
  const TranscriptLine r = lines_.back();
  if (r.repeat >= std::uint64_t(r.lines)) {
    commandLinesInRow_ = 0;
    return;
  }
  // Less than one round: the commands stand better on lines of their own.
  lines_.pop_back();
  const std::size_t cycleStart = lines_.size() - r.lines;
  for (std::uint64_t i = 0; i < r.repeat; ++i) lines_.push_back({lines_[cycleStart + i].command});
  commandLinesInRow_ += r.repeat;
}

std::vector<Command> Transcript::commands() const {
  std::vector<Command> all;
  all.reserve(commands_);
  for (const TranscriptLine& line : lines_) {
    if (line.repeat == 0) {
      all.push_back(line.command);
      continue;
    }
    for (std::uint64_t i = 0; i < line.repeat; ++i) all.push_back(all[all.size() - line.lines]);
  }
  return all;
}

}  // namespace panelsim
