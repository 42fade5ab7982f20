// The emulated panel's time, read on the bus clock with instant timing: the
// waits a real-timed run sleeps, without sleeping them.

#include <cerrno>
#include <chrono>
#include <functional>

#include "panelsim/panelsim_fixture.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

constexpr nanoseconds kRoundTrip = std::chrono::microseconds(250);
constexpr nanoseconds kPiece = nanoseconds(2142857);  // 60000 bytes at 28 MB/s
constexpr nanoseconds kReply = nanoseconds(357);      // 10 bytes
constexpr nanoseconds kQuery = 2 * kRoundTrip + kReply;
constexpr nanoseconds kUpdate = 2 * kRoundTrip;

class PanelTimingTest : public PanelsimTest {
 protected:
  void upload(std::uint8_t code, std::uint32_t address, std::uint32_t length) {
    ASSERT_EQ(write(wrapper(0xE8, code, address, length)), 31);
    for (std::uint32_t sent = 0; sent < length; sent += 60000) ASSERT_EQ(write(Bytes(60000, 0x11)), 60000);
    ASSERT_EQ(readStatusWrapper(), 13);
  }
};

// A round trip per wrapper, data at 28 MB/s, and a status query that waits
// for the waveforms of the updates before it, which start at their
// zero-length packets; the wrappers and uploads in between go on meanwhile.
TEST_F(PanelTimingTest, ExchangesTakeWhatARealPanelTakes) {
  struct Case {
    const char* name;
    std::function<void()> exchanges;
    nanoseconds takes;
  };
  const Case cases[] = {
      {"status query", [&] { query(); }, kQuery},
      {"one piece", [&] { upload(1, panel::normalAddr, 60000); }, 2 * kRoundTrip + kPiece},
      {"four pieces in one upload", [&] { upload(3, panel::normalAddr, 240000); },
       2 * kRoundTrip + 4 * kPiece},
      {"end of driving and a query: no waveform", [&] { runUpdate(132); query(); }, kUpdate + kQuery},
      {"1-bit frame and a query", [&] { runUpdate(101); query(); }, milliseconds(120) + kQuery},
      {"4-bit frame and a query", [&] { runUpdate(71); query(); }, milliseconds(450) + kQuery},
      {"stored image and a query", [&] { runUpdate(109, panel::startImageAddr); query(); },
       milliseconds(450) + kQuery},
      {"full refresh and a query", [&] { runUpdate(12); query(); }, milliseconds(450) + kQuery},
      {"refresh in A16 and a query", [&] { runUpdate(111); query(); }, milliseconds(450) + kQuery},
      {"refresh and a query", [&] { runUpdate(125); query(); }, milliseconds(450) + kQuery},
      {"pieces uploaded during the waveform",
       [&] {
         runUpdate(71);
         upload(3, panel::normalAddr, 240000);
         query();
       },
       milliseconds(450) + kQuery},
      {"two updates: one waveform after the other", [&] { runUpdate(12); runUpdate(125); query(); },
       milliseconds(900) + kQuery},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const nanoseconds start = panelsim::busTime();
    c.exchanges();
    // The library's requests of a piece each take whole nanoseconds.
    EXPECT_NEAR((panelsim::busTime() - start).count(), c.takes.count(), 100);
    query();  // after the waveform: the next case starts on an idle panel
  }
}

// A read that times out takes its time-out; a status reply that the panel's
// waveforms hold back longer stays due for the next read.
TEST_F(PanelTimingTest, ReadsGiveUpAtTheirTimeOut) {
  const nanoseconds begun = panelsim::busTime();
  for (int i = 0; i < 12; ++i) runUpdate(12);  // 5.4 s of waveforms from the first one's packet
  ASSERT_EQ(write(statusQuery()), 31);
  const nanoseconds asked = panelsim::busTime();
  Bytes reply(10);
  EXPECT_EQ(read(reply), -ETIMEDOUT);
  EXPECT_EQ(panelsim::busTime() - asked, milliseconds(5000));
  EXPECT_EQ(read(reply), 10);
  EXPECT_EQ(panelsim::busTime(), begun + kRoundTrip + 12 * milliseconds(450) + kReply);
  EXPECT_EQ(readStatusWrapper(), 13);

  panelsim::addFault({panelsim::Stage::Csw, 132, 1, panelsim::Fault::Missing});
  const nanoseconds start = panelsim::busTime();
  ASSERT_EQ(write(update(132)), 31);
  ASSERT_EQ(write(Bytes{}), 0);
  EXPECT_EQ(readStatusWrapper(), -ETIMEDOUT);
  EXPECT_EQ(readStatusWrapper(), 13);
  EXPECT_EQ(panelsim::busTime() - start, milliseconds(5000) + kUpdate);
}

}  // namespace
