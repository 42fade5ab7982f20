// Device-change records, as the platform hands them to the main window, and
// `ParseVidPid` on their names. The input: byte 0 sets the scene (bit 0: the
// panel is plugged in at start-up; bits 1-2: the saved mode), then one event
// per record of a selector byte (bits 0-1: the event; bit 2: plug or pull the
// emulated panel first; bit 3: no record at all), the record's device type and
// a length byte, then the name.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/veldspan_dlg.h"
#include "app/vid_pid.h"
#include "common/session_state.h"
#include "device/device_link.h"
#include "device/panel_protocol.h"
#include "fuzz_check.h"
#include "fuzz_world.h"
#include "panelsim.h"
#include "panelview/png_gray.h"

namespace {

// Besides arrival and removal, two events the window lets pass: the device
// tree changed, and a query whether a device may go.
constexpr WParam kDeviceNodesChanged = 0x0007;
constexpr WParam kDeviceQueryRemove = 0x8001;
constexpr WParam kEvents[] = {kDeviceArrival, kDeviceRemoveComplete, kDeviceNodesChanged, kDeviceQueryRemove};
constexpr const char* kSavedRecords[] = {
    nullptr, "1,1,1,0,15,221,182,143,114,0,170,2,0,0,0", "1,2,1,0,15,221,182,143,114,0,170,2,0,0,0",
    "1,2,3,0,15,221,182,143,114,0,170,2,0,0,0"};
constexpr int kPictureSide = 8;

struct Event {
  WParam event = 0;
  bool togglePanel = false;
  std::optional<DeviceChangeRecord> record;
};

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  bool done() const { return at_ >= size_; }
  std::string text(std::size_t count) {
    const std::size_t n = std::min(count, size_ - at_);
    std::string s(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return s;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

Event readEvent(Reader& in) {
  const std::uint8_t selector = in.byte();
  const std::uint8_t type = in.byte();
  Event e{kEvents[selector & 3], (selector & 4) != 0, std::nullopt};
  std::string name = in.text(in.byte());
  if (!(selector & 8)) e.record = DeviceChangeRecord{type, std::move(name)};
  return e;
}

// A canonical interface name around the given ids reads back as those ids,
// whatever comes after its last separator.
void checkCanonicalName(std::uint16_t vid, std::uint16_t pid, const std::string& tail) {
  char head[40];
  std::snprintf(head, sizeof head, "\\\\?\\USB#VID_%04X&PID_%04x#", vid, pid);
  VidPid ids;
  FUZZ_CHECK(ParseVidPid(head + tail, ids));
  FUZZ_CHECK(ids.vid == vid && ids.pid == pid);
}

// Two bytes of the name from `at`, big-endian; 0 past its end.
std::uint16_t idFrom(const std::string& name, std::size_t at) {
  if (at + 1 >= name.size()) return 0;
  return static_cast<std::uint16_t>(std::uint8_t(name[at]) << 8 | std::uint8_t(name[at + 1]));
}

bool namesThePanel(const std::optional<DeviceChangeRecord>& record) {
  VidPid ids;
  return record && ParseVidPid(record->name, ids) && ids.vid == panel::kVendorId &&
         ids.pid == panel::kProductId;
}

class MainWindowWorld : public FuzzWorld {
 public:
  MainWindowWorld(bool plugged, const char* saved) {
    panelsim::setTiming(panelsim::Timing::Instant);
    panelsim::reset();
    if (plugged) device_ = panelsim::plug();
    put("installFlag", nullptr, 0);
    const std::vector<std::uint8_t> white(kPictureSide * kPictureSide, 0xFF);
    FUZZ_CHECK(panelview::writeGrayPng(path("Start.png"), white, kPictureSide, kPictureSide));
    FUZZ_CHECK(panelview::writeGrayPng(path("Close.png"), white, kPictureSide, kPictureSide));
    if (saved) {
      std::string record(saved);
      record.resize(512, '\0');
      put("saveParamFile", reinterpret_cast<const std::uint8_t*>(record.data()), record.size());
    }
  }
  ~MainWindowWorld() {
    OV_CloseDevice();
    panelsim::reset();
  }

  void togglePanel() {
    if (device_ >= 0) {
      panelsim::unplug(device_);
      device_ = -1;
    } else {
      device_ = panelsim::plug();
    }
  }
  std::size_t panelCommands() const { return device_ >= 0 ? panelsim::commandCount(device_) : 0; }

 private:
  int device_ = -1;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  const std::uint8_t scene = in.byte();
  MainWindowWorld world(scene & 1, kSavedRecords[(scene >> 1) & 3]);
  CVeldspanDlg dlg;
  FUZZ_CHECK(dlg.DoModal() == SimWindowSystem::kEventsExhausted);
  while (!in.done()) {
    Event e = readEvent(in);
    if (e.record) checkCanonicalName(idFrom(e.record->name, 0), idFrom(e.record->name, 2), e.record->name);
    if (e.togglePanel) world.togglePanel();
    const SessionState& s = session();
    const int capMode = s.cap_mode;
    const std::size_t commands = world.panelCommands();
    const bool panelEvent = namesThePanel(e.record);
    world.sim.windows.post(SimWindowSystem::Message{dlg.window(), kMsgDeviceChange, e.event, 0, e.record});
    world.sim.windows.runUntilIdle();
    if (!panelEvent) {
      // Another device coming or going leaves the panel and the modes alone.
      FUZZ_CHECK(s.cap_mode == capMode);
      FUZZ_CHECK(world.panelCommands() == commands);
    }
  }
  return 0;
}
