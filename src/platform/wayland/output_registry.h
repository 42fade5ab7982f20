#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct zxdg_output_manager_v1;
struct zxdg_output_v1;

// The compositor's outputs as one connection sees them (wl_output 4 for the
// names, else xdg-output, as GNOME 43 offers), with the globals the backend
// binds beside them. Events are read
// from the connection's own queue when asked, never in another thread.
class OutputRegistry {
 public:
  struct Output {
    std::uint32_t global = 0;
    wl_output* proxy = nullptr;
    zxdg_output_v1* named = nullptr;  // where wl_output gives no name
    std::string name;
    std::string description;
    int x = 0;  // place in the compositor's layout
    int y = 0;
    int width = 0;  // current mode
    int height = 0;
    int refreshMilliHz = 0;
    bool done = false;  // described at least once
  };
  // A global other than an output, bound at `version` at most.
  struct Wanted {
    const wl_interface* interface;
    std::uint32_t version;
    void** proxy;
    std::uint32_t* boundVersion = nullptr;
  };

  // Binds the outputs and the `wanted` globals and waits until each output
  // has described itself once.
  OutputRegistry(wl_display* display, std::vector<Wanted> wanted = {});
  ~OutputRegistry();
  OutputRegistry(const OutputRegistry&) = delete;
  OutputRegistry& operator=(const OutputRegistry&) = delete;

  // Reads what the compositor said since the last call, without waiting.
  // False when the connection broke.
  bool update();
  // Waits until the compositor has answered everything asked so far.
  bool roundTrip();
  // The described outputs, in the order the compositor announced them.
  std::vector<const Output*> outputs() const;
  const Output* find(const std::string& name) const;
  wl_event_queue* queue() const { return queue_; }

  // The registry's listener.
  static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version);
  static void globalRemove(void* data, wl_registry* registry, std::uint32_t name);

 private:
  // Asks xdg-output for the name of an output that wl_output does not name.
  void askName(Output& o);

  wl_display* display_;
  wl_event_queue* queue_ = nullptr;
  wl_registry* registry_ = nullptr;
  std::vector<Wanted> wanted_;
  std::vector<std::unique_ptr<Output>> outputs_;
  zxdg_output_manager_v1* names_ = nullptr;
};
