/*
 * Reads GNOME's display state over the session bus with GetCurrentState and sends back an edited
 * copy with ApplyMonitorsConfig. The file-local readers walk the reply's nested D-Bus containers
 * in the order of its signature. Each reader enters and leaves its own container so the caller
 * stays at the right position, and any failed step makes the whole read false. setPrimarySize
 * reads a fresh State, marks a mode current on each monitor of the primary logical monitor and
 * settles the scale. apply then builds the request from those current marks and the serial of that
 * read.
 */
#include "platform/wayland/gnome_display_config.h"

#include <algorithm>
#include <cstring>

namespace {

// The bus name, object path and interface of every call made here.
constexpr const char* kService = "org.gnome.Mutter.DisplayConfig";
constexpr const char* kPath = "/org/gnome/Mutter/DisplayConfig";
constexpr const char* kInterface = "org.gnome.Mutter.DisplayConfig";
// ApplyMonitorsConfig's method: for this session only.
constexpr std::uint32_t kTemporary = 1;

// Reads an a{sv}, giving each key to `entry`, which reads or skips its value.
template <typename Entry>
bool readOptions(sd_bus_message* m, Entry entry) {
  // A result of 0 or below means either no array where one is expected or an error, and both fail
  // the read.
  if (sd_bus_message_enter_container(m, 'a', "{sv}") <= 0) return false;
  int r = 0;
  // Entering returns 0 at the array's end, which ends the loop normally. A negative value also
  // ends it and is caught by the r == 0 test below.
  while ((r = sd_bus_message_enter_container(m, 'e', "sv")) > 0) {
    const char* key = nullptr;
    // `entry` must consume the variant after the key, or leaving the dict entry fails.
    if (sd_bus_message_read(m, "s", &key) < 0 || !entry(std::string(key)) ||
        sd_bus_message_exit_container(m) < 0) {
      return false;
    }
  }
  // r == 0 means the array ended normally, while a negative r is an error.
  return r == 0 && sd_bus_message_exit_container(m) >= 0;
}

bool readFlag(sd_bus_message* m, bool& out) {
  int value = 0;
  // sd-bus gives a boolean as an int. A variant holding any other type fails the read.
  if (sd_bus_message_read(m, "v", "b", &value) < 0) return false;
  out = value != 0;
  return true;
}

bool readUnsigned(sd_bus_message* m, std::uint32_t& out) { return sd_bus_message_read(m, "v", "u", &out) >= 0; }

bool skipValue(sd_bus_message* m) { return sd_bus_message_skip(m, "v") >= 0; }

// (siiddada{sv}): a mode a monitor lists.
bool readMode(sd_bus_message* m, GnomeDisplayConfig::Mode& out) {
  const char* id = nullptr;
  double preferredScale = 0;
  // The preferred scale is read only to move past it.
  if (sd_bus_message_read(m, "siidd", &id, &out.width, &out.height, &out.refresh, &preferredScale) < 0) {
    return false;
  }
  out.id = id;
  const void* scales = nullptr;
  std::size_t bytes = 0;
  // The scales come as a fixed array of doubles, and `bytes` is its length in bytes. Example: 3
  // scales give 24 bytes and three entries.
  if (sd_bus_message_read_array(m, 'd', &scales, &bytes) < 0) return false;
  const auto* first = static_cast<const double*>(scales);
  out.scales.assign(first, first + bytes / sizeof(double));
  // Of the mode's properties only is-current is kept. The others are skipped so the reader stays
  // aligned.
  return readOptions(m, [&](const std::string& key) {
    return key == "is-current" ? readFlag(m, out.current) : skipValue(m);
  });
}

// ((ssss)a(siiddada{sv})a{sv}): a monitor and its modes.
bool readMonitor(sd_bus_message* m, GnomeDisplayConfig::Monitor& out) {
  const char* connector = nullptr;
  const char* vendor = nullptr;
  const char* product = nullptr;
  const char* serial = nullptr;
  // Of the four strings only the connector is kept.
  if (sd_bus_message_read(m, "(ssss)", &connector, &vendor, &product, &serial) < 0) return false;
  out.connector = connector;
  if (sd_bus_message_enter_container(m, 'a', "(siiddada{sv})") <= 0) return false;
  int r = 0;
  while ((r = sd_bus_message_enter_container(m, 'r', "siiddada{sv}")) > 0) {
    GnomeDisplayConfig::Mode mode;
    if (!readMode(m, mode) || sd_bus_message_exit_container(m) < 0) return false;
    out.modes.push_back(std::move(mode));
  }
  // The monitor's own properties are skipped whole.
  return r == 0 && sd_bus_message_exit_container(m) >= 0 && sd_bus_message_skip(m, "a{sv}") >= 0;
}

// (iiduba(ssss)a{sv}): a place on the desktop and the monitors showing it.
bool readLogical(sd_bus_message* m, GnomeDisplayConfig::LogicalMonitor& out) {
  int primary = 0;
  // primary comes as a D-Bus boolean, read into an int.
  if (sd_bus_message_read(m, "iidub", &out.x, &out.y, &out.scale, &out.transform, &primary) < 0) return false;
  out.primary = primary != 0;
  if (sd_bus_message_enter_container(m, 'a', "(ssss)") <= 0) return false;
  const char* connector = nullptr;
  const char* vendor = nullptr;
  const char* product = nullptr;
  const char* serial = nullptr;
  int r = 0;
  // Reading a struct returns 0 at the array's end, which ends the loop. Each monitor of the
  // logical monitor is kept by its connector only.
  while ((r = sd_bus_message_read(m, "(ssss)", &connector, &vendor, &product, &serial)) > 0) {
    out.connectors.emplace_back(connector);
  }
  return r == 0 && sd_bus_message_exit_container(m) >= 0 && sd_bus_message_skip(m, "a{sv}") >= 0;
}

bool readState(sd_bus_message* m, GnomeDisplayConfig::State& out) {
  // The parts are read in the reply's order: serial, monitors, logical monitors, then properties.
  // An early false leaves `out` partly filled.
  if (sd_bus_message_read(m, "u", &out.serial) < 0) return false;
  if (sd_bus_message_enter_container(m, 'a', "((ssss)a(siiddada{sv})a{sv})") <= 0) return false;
  int r = 0;
  while ((r = sd_bus_message_enter_container(m, 'r', "(ssss)a(siiddada{sv})a{sv}")) > 0) {
    GnomeDisplayConfig::Monitor monitor;
    if (!readMonitor(m, monitor) || sd_bus_message_exit_container(m) < 0) return false;
    out.monitors.push_back(std::move(monitor));
  }
  if (r < 0 || sd_bus_message_exit_container(m) < 0) return false;
  if (sd_bus_message_enter_container(m, 'a', "(iiduba(ssss)a{sv})") <= 0) return false;
  while ((r = sd_bus_message_enter_container(m, 'r', "iiduba(ssss)a{sv}")) > 0) {
    GnomeDisplayConfig::LogicalMonitor logical;
    if (!readLogical(m, logical) || sd_bus_message_exit_container(m) < 0) return false;
    out.logical.push_back(std::move(logical));
  }
  if (r < 0 || sd_bus_message_exit_container(m) < 0) return false;
  return readOptions(m, [&](const std::string& key) {
    // Absent keys leave layoutModeChangeable false and layoutMode 0.
    if (key == "supports-changing-layout-mode") return readFlag(m, out.layoutModeChangeable);
    if (key == "layout-mode") return readUnsigned(m, out.layoutMode);
    return skipValue(m);
  });
}

// Returns the first monitor with that connector, or null.
GnomeDisplayConfig::Monitor* findMonitor(GnomeDisplayConfig::State& state, const std::string& connector) {
  for (auto& monitor : state.monitors) {
    if (monitor.connector == connector) return &monitor;
  }
  return nullptr;
}

// Returns the first logical monitor flagged primary that shows at least one monitor, so callers
// may take connectors.front().
GnomeDisplayConfig::LogicalMonitor* primaryOf(GnomeDisplayConfig::State& state) {
  for (auto& logical : state.logical) {
    if (logical.primary && !logical.connectors.empty()) return &logical;
  }
  return nullptr;
}

// Null when none of the monitor's listed modes is marked current.
const GnomeDisplayConfig::Mode* currentMode(const GnomeDisplayConfig::Monitor& monitor) {
  for (const auto& mode : monitor.modes) {
    if (mode.current) return &mode;
  }
  return nullptr;
}

// The listed mode of this size at the highest rate; `id` first where given.
GnomeDisplayConfig::Mode* listed(GnomeDisplayConfig::Monitor& monitor, int width, int height,
                                 const std::string& id) {
  // Example: 1920x1080 listed at 60 and 144, with neither id matching, gives the 144 mode. A mode
  // whose id matches is returned at once, whatever its rate. Null when no mode has that size.
  GnomeDisplayConfig::Mode* best = nullptr;
  for (auto& mode : monitor.modes) {
    if (mode.width != width || mode.height != height) continue;
    if (mode.id == id) return &mode;
    if (!best || mode.refresh > best->refresh) best = &mode;
  }
  return best;
}

void makeCurrent(GnomeDisplayConfig::Monitor& monitor, const GnomeDisplayConfig::Mode& chosen) {
  // Compares addresses, so `chosen` must be one of this monitor's own modes, and exactly that one
  // ends up current.
  for (auto& mode : monitor.modes) mode.current = &mode == &chosen;
}

}  // namespace

GnomeDisplayConfig::GnomeDisplayConfig() {
  if (sd_bus_open_user(&bus_) < 0) {
    // With bus_ null, read() fails and the destructor skips closing.
    bus_ = nullptr;
    error_ = "no session bus";
    return;
  }
  State state;
  // This read only checks that GNOME answers; its state is discarded.
  if (!read(state)) error_ = "GNOME's display configuration does not answer";
}

GnomeDisplayConfig::~GnomeDisplayConfig() {
  // Flushes queued messages before dropping the connection.
  if (bus_) sd_bus_flush_close_unref(bus_);
}

bool GnomeDisplayConfig::read(State& out) {
  if (!bus_) return false;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  // The empty signature sends no arguments. readState runs only if the call succeeded.
  bool done = sd_bus_call_method(bus_, kService, kPath, kInterface, "GetCurrentState", &error, &reply, "") >= 0;
  done = done && readState(reply, out);
  // The reply and the error are released whether or not the call succeeded.
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  return done;
}

std::string GnomeDisplayConfig::primary() {
  // Each query reads the state anew; nothing is kept between calls.
  State state;
  if (!read(state)) return {};
  const LogicalMonitor* logical = primaryOf(state);
  return logical ? logical->connectors.front() : std::string();
}

std::vector<ScreenSize> GnomeDisplayConfig::listedSizes(const std::string& connector) {
  std::vector<ScreenSize> sizes;
  State state;
  if (!read(state)) return sizes;
  if (const Monitor* monitor = findMonitor(state, connector)) {
    // One size appears more than once where a monitor lists it at several rates.
    for (const Mode& mode : monitor->modes) sizes.push_back({mode.width, mode.height});
  }
  return sizes;
}

// For each monitor of the primary logical monitor, the loop records its first mode once, picks a
// listed mode of the size, marks it current and works out the scale. A monitor without a current
// mode or without that size stops the call before anything is sent.
GnomeDisplayConfig::Result GnomeDisplayConfig::setPrimarySize(int width, int height) {
  State state;
  if (!read(state)) return Result::Refused;
  LogicalMonitor* logical = primaryOf(state);
  if (!logical) return Result::Refused;
  // Monitors mirroring one another are changed together.
  double scale = logical->scale;
  for (const std::string& connector : logical->connectors) {
    Monitor* monitor = findMonitor(state, connector);
    const Mode* now = monitor ? currentMode(*monitor) : nullptr;
    if (!now) return Result::Refused;
    // first_ gets one entry per connector, added the first time that connector is changed and
    // never updated afterwards. It therefore keeps the mode and scale from before any change made
    // here.
    auto first = std::find_if(first_.begin(), first_.end(), [&](const auto& f) { return f.connector == connector; });
    if (first == first_.end()) {
      // Recorded before makeCurrent, so `now` is still the mode in use and the scale is still
      // unchanged.
      first = first_.insert(first_.end(), {connector, now->id, now->width, now->height, logical->scale});
    }
    // The size it was found at comes back as it was.
    const bool found = first->width == width && first->height == height;
    // Example: a monitor first found at 2560x1440 gets the fastest 1920x1080 mode when that size
    // is asked for. Asked for 2560x1440 again, it gets the recorded id back, or the fastest mode
    // of that size if the id is no longer listed.
    Mode* mode = listed(*monitor, width, height, found ? first->modeId : std::string());
    // Returning here discards the marks made so far, since they live only in the local copy.
    if (!mode) return Result::NotListed;
    makeCurrent(*monitor, *mode);
    // At the first size the first scale comes back. Otherwise the scale is kept if the new mode
    // lists it, else it becomes 1. With mirrored monitors, each step starts from the scale the one
    // before left.
    if (found) {
      scale = first->scale;
    } else if (std::find(mode->scales.begin(), mode->scales.end(), scale) == mode->scales.end()) {
      scale = 1;
    }
  }
  // A single scale is set for the whole logical monitor.
  logical->scale = scale;
  return apply(state) ? Result::Applied : Result::Refused;
}

// Sends every logical monitor in `state`, each monitor with the id of its mode marked current. The
// request uses the serial of the read it came from and is sent as temporary.
bool GnomeDisplayConfig::apply(const State& state) {
  sd_bus_message* m = nullptr;
  if (sd_bus_message_new_method_call(bus_, &m, kService, kPath, kInterface, "ApplyMonitorsConfig") < 0) {
    return false;
  }
  // The serial ties the request to the state it was built from.
  sd_bus_message_append(m, "uu", state.serial, kTemporary);
  sd_bus_message_open_container(m, 'a', "(iiduba(ssa{sv}))");
  for (const LogicalMonitor& logical : state.logical) {
    sd_bus_message_open_container(m, 'r', "iiduba(ssa{sv})");
    // primary is appended as an int for the 'b' type.
    sd_bus_message_append(m, "iidub", logical.x, logical.y, logical.scale, logical.transform,
                          static_cast<int>(logical.primary));
    sd_bus_message_open_container(m, 'a', "(ssa{sv})");
    for (const std::string& connector : logical.connectors) {
      const Monitor* monitor = nullptr;
      // Each connector is matched to its monitor to find the mode marked current.
      for (const Monitor& candidate : state.monitors) {
        if (candidate.connector == connector) monitor = &candidate;
      }
      const Mode* mode = monitor ? currentMode(*monitor) : nullptr;
      // The trailing 0 is the entry count of an empty per-monitor a{sv}.
      sd_bus_message_append(m, "(ssa{sv})", connector.c_str(), mode ? mode->id.c_str() : "", 0);
    }
    sd_bus_message_close_container(m);
    sd_bus_message_close_container(m);
  }
  sd_bus_message_close_container(m);
  // GNOME falls back to its default layout mode where none is named.
  if (state.layoutModeChangeable) {
    // One entry: the layout mode read from GNOME is sent back, so the mode in use is kept.
    sd_bus_message_append(m, "a{sv}", 1, "layout-mode", "u", state.layoutMode);
  } else {
    // Zero entries: no properties.
    sd_bus_message_append(m, "a{sv}", 0);
  }
  sd_bus_error error = SD_BUS_ERROR_NULL;
  // A timeout of 0 takes sd-bus's default. Only success matters, so no reply is kept.
  const bool done = sd_bus_call(bus_, m, 0, &error, nullptr) >= 0;
  sd_bus_error_free(&error);
  sd_bus_message_unref(m);
  return done;
}
