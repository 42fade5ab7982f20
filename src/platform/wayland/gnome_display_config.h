#pragma once

#include <systemd/sd-bus.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/displays.h"

// GNOME's display configuration (org.gnome.Mutter.DisplayConfig) over the
// session bus: the modes each monitor lists, and the primary monitor given a
// listed mode of a size for this session only (applied as temporary, so GNOME
// neither stores it nor asks the user to keep it). GNOME makes no modes of
// its own: a size no monitor lists is left to the caller. The mode a monitor
// had before the first change here is given back as it was when its size is
// asked for. One thread at a time.
class GnomeDisplayConfig {
 public:
  enum class Result {
    Applied,
    NotListed,  // the primary lists no mode of that size
    Refused,    // GNOME said no, or could not be asked
  };

  GnomeDisplayConfig();
  ~GnomeDisplayConfig();
  GnomeDisplayConfig(const GnomeDisplayConfig&) = delete;
  GnomeDisplayConfig& operator=(const GnomeDisplayConfig&) = delete;

  // False where GNOME's display configuration does not answer; error() says why.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // The connector of the primary monitor; empty when GNOME names none.
  std::string primary();
  // The sizes the monitor on `connector` lists, in GNOME's order.
  std::vector<ScreenSize> listedSizes(const std::string& connector);
  Result setPrimarySize(int width, int height);

  struct Mode {
    std::string id;
    int width = 0;
    int height = 0;
    double refresh = 0;
    std::vector<double> scales;
    bool current = false;
  };
  struct Monitor {
    std::string connector;
    std::vector<Mode> modes;
  };
  struct LogicalMonitor {
    int x = 0;
    int y = 0;
    double scale = 1;
    std::uint32_t transform = 0;
    bool primary = false;
    std::vector<std::string> connectors;
  };
  struct State {
    std::uint32_t serial = 0;
    std::vector<Monitor> monitors;
    std::vector<LogicalMonitor> logical;
    // Set where GNOME lets a client name the layout mode; it is then kept.
    bool layoutModeChangeable = false;
    std::uint32_t layoutMode = 0;
  };

 private:
  // An output's mode and scale before the first change here.
  struct FirstMode {
    std::string connector;
    std::string modeId;
    int width = 0;
    int height = 0;
    double scale = 1;
  };
  bool read(State& out);
  bool apply(const State& state);

  sd_bus* bus_ = nullptr;
  std::string error_;
  std::vector<FirstMode> first_;
};
