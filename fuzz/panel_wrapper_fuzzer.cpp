// The emulated panel fed arbitrary bulk traffic through its libusb-0.1 face.
// The input is a list of steps, each an operation byte and a 16-bit
// little-endian count:
//   0 write the next `count` input bytes   1 write `count` * 64 filler bytes
//   2 read `count` bytes                    3 write a zero-length packet
//   4 take the next `count` input bytes as fault rules
// Every transfer moves at most what was asked, and what the panel shows is
// always a whole picture.

#include <usb.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "device/panel_protocol.h"
#include "fuzz_check.h"
#include "panelsim.h"
#include "panelview/frame_view.h"

namespace {

constexpr std::size_t kFillerUnit = 64;
constexpr std::uint8_t kFiller = 0x5A;
constexpr int kTimeoutMs = 1000;

class Steps {
 public:
  Steps(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool next(std::uint8_t& op, std::size_t& count) {
    if (size_ - at_ < 3) return false;
    op = data_[at_];
    count = std::size_t{data_[at_ + 1]} | std::size_t{data_[at_ + 2]} << 8;
    at_ += 3;
    return true;
  }
  // Up to `count` of the bytes that follow.
  std::string take(std::size_t count) {
    const std::size_t n = std::min(count, size_ - at_);
    std::string bytes(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return bytes;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

void checkWrite(usb_dev_handle* h, const char* bytes, std::size_t size) {
  const int r = usb_bulk_write(h, panel::kEndpointOut, bytes, static_cast<int>(size), kTimeoutMs);
  FUZZ_CHECK(r <= static_cast<int>(size));
}

void checkRead(usb_dev_handle* h, std::size_t size) {
  std::vector<char> buffer(size);
  const int r = usb_bulk_read(h, panel::kEndpointIn, buffer.data(), static_cast<int>(size), kTimeoutMs);
  FUZZ_CHECK(r <= static_cast<int>(size));
}

void addFaults(const std::string& text) {
  std::vector<panelsim::FaultRule> rules;
  if (!panelsim::parseFaults(text, rules)) return;
  for (const auto& rule : rules) panelsim::addFault(rule);
}

usb_dev_handle* openPanel() {
  usb_init();
  usb_find_busses();
  usb_find_devices();
  usb_dev_handle* h = usb_open(usb_get_busses()->devices);
  FUZZ_CHECK(h != nullptr);
  FUZZ_CHECK(usb_claim_interface(h, panel::kInterface) == 0);
  return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  panelsim::setTiming(panelsim::Timing::Instant);
  panelsim::reset();
  panelsim::plug();
  usb_dev_handle* h = openPanel();
  Steps steps(data, size);
  std::uint8_t op = 0;
  std::size_t count = 0;
  while (steps.next(op, count)) {
    switch (op % 5) {
      case 0: {
        const std::string bytes = steps.take(count);
        checkWrite(h, bytes.data(), bytes.size());
        break;
      }
      case 1: {
        const std::string filler(count * kFillerUnit, static_cast<char>(kFiller));
        checkWrite(h, filler.data(), filler.size());
        break;
      }
      case 2: checkRead(h, count); break;
      case 3: checkWrite(h, nullptr, 0); break;
      default: addFaults(steps.take(count)); break;
    }
  }
  const std::vector<std::uint8_t> shown = panelsim::shownImage(0);
  FUZZ_CHECK(shown.empty() || shown.size() == std::size_t{panelview::kWidth} * panelview::kHeight);
  usb_close(h);
  panelsim::reset();
  return 0;
}
