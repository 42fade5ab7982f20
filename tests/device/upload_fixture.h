#pragma once

// A session with one emulated panel open, and helpers to lay pictures into
// `captureBuffer` and to read back what the panel was sent.

#include <cstring>
#include <ostream>
#include <vector>

#include "common/session_state.h"
#include "panelsim.h"
#include "support/session_fixture.h"

struct Sent {
  int code;
  std::uint32_t address;
  bool operator==(const Sent&) const = default;
};

inline void PrintTo(const Sent& s, std::ostream* os) {
  *os << "{" << s.code << ", 0x" << std::hex << s.address << std::dec << "}";
}

class FrameUploadTest : public PanelTest {
 protected:
  // Fills a bottom-up picture of `width` x `height` with one gray.
  void fill(int width, int height, std::uint8_t value) {
    std::memset(session().captureToWrite(), value, std::size_t(width) * height * 3);
  }
  void setPixel(int width, int x, int row, std::uint8_t value) {
    std::memset(session().captureToWrite() + (std::size_t(row) * width + x) * 3, value, 3);
  }

  // Commands since the last call, whole; the recorded pauses start afresh.
  std::vector<panelsim::Command> commands() {
    const auto t = panelsim::transcript(0);
    std::vector<panelsim::Command> out(t.begin() + static_cast<std::ptrdiff_t>(seen_), t.end());
    seen_ = t.size();
    sim.clock.clearSleeps();
    return out;
  }

  // The same as code and address only.
  std::vector<Sent> sent() {
    std::vector<Sent> out;
    for (const panelsim::Command& c : commands()) out.push_back({c.code, c.address});
    return out;
  }

 private:
  std::size_t seen_ = 0;
};
