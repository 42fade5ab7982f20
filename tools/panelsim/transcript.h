#pragma once

// A panel's finished commands as the lines of its transcript: one line per
// command, except that commands going round the one or two lines just above
// them again are counted on one repeat line, so that a panel driven the same
// way for hours keeps a transcript of a few lines.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "panelsim.h"

namespace panelsim {

struct TranscriptLine {
  Command command;         // a command line, when `repeat` is 0
  std::uint64_t repeat = 0;  // a repeat line: this many more commands, going
  int lines = 0;             // round the `lines` command lines above in order
};

// The line as written to transcript.jsonl, with its newline.
std::string jsonLine(const TranscriptLine& line);

class Transcript {
 public:
  void add(const Command& c);
  // Ends a repeat still counting, so that every line is final.
  void close();

  const std::vector<TranscriptLine>& lines() const { return lines_; }
  // The lines that no longer change: all but a repeat still counting.
  std::size_t finalLines() const { return lines_.size() - (counting_ ? 1 : 0); }
  // Every command, repeats written out.
  std::vector<Command> commands() const;
  std::size_t commandCount() const { return commands_; }

 private:
  bool startsRepeat(const Command& c);
  const Command& nextInRepeat() const;

  std::vector<TranscriptLine> lines_;
  std::size_t commands_ = 0;
  std::size_t commandLinesInRow_ = 0;  // command lines since the last repeat line
  bool counting_ = false;              // the last line is a repeat that may grow
};

}  // namespace panelsim
