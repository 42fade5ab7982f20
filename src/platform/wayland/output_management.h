#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/displays.h"
#include "platform/wayland/wayland_connection.h"

struct wl_registry;
struct zwlr_output_manager_v1;
struct zwlr_output_head_v1;
struct zwlr_output_mode_v1;

// The compositor's output configuration (wlr-output-management-unstable-v1)
// on a connection of its own: the modes each output lists, and a change of
// one output's mode that the compositor applies to the whole layout or
// refuses. One thread at a time.
class OutputManagement {
 public:
  enum class Result {
    Applied,
    Refused,  // the compositor or the output said no, or the output is not there
  };

  OutputManagement();
  ~OutputManagement();
  OutputManagement(const OutputManagement&) = delete;
  OutputManagement& operator=(const OutputManagement&) = delete;

  // False where the compositor does not offer the protocol.
  bool ok() const { return manager_ != nullptr; }

  // The sizes the named output lists, in its order; none when it lists none
  // (a virtual output takes any size).
  std::vector<ScreenSize> listedSizes(const std::string& output);
  // Gives the named output a mode of this size: the listed one of the highest
  // rate, else a custom mode. The mode it had before the first change here is
  // given back as it was when its size is asked for. `onDesktop` names the
  // outputs that stay on the desktop (wl_output's view: sway 1.7 calls its
  // headless outputs disabled here); the others stay off.
  Result setSize(const std::string& output, int width, int height,
                 const std::vector<std::string>& onDesktop);

  struct Head;
  struct Mode {
    zwlr_output_mode_v1* proxy = nullptr;
    Head* head = nullptr;
    int width = 0;
    int height = 0;
    int refreshMilliHz = 0;
  };
  struct Head {
    zwlr_output_head_v1* proxy = nullptr;
    OutputManagement* owner = nullptr;
    std::string name;
    bool enabled = false;
    const Mode* current = nullptr;
    std::vector<std::unique_ptr<Mode>> modes;
  };
  // An output's mode before the first change here.
  struct FirstMode {
    std::string output;
    int width = 0;
    int height = 0;
    int refreshMilliHz = 0;
  };

  // The protocol's listeners.
  void announced(wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version);
  void headAdded(zwlr_output_head_v1* proxy);
  void headFinished(Head& head);
  void modeFinished(Mode& mode);
  void done(std::uint32_t serial) { serial_ = serial; }
  void finished();
  void answered(int outcome) { outcome_ = outcome; }

 private:
  Head* find(const std::string& output);
  // One configuration of every output, `head` given `mode` (a listed one
  // when `mode.proxy` is set); the compositor's outcome.
  int configure(const Head& head, const Mode& mode, const std::vector<std::string>& onDesktop);

  WaylandConnection connection_;
  wl_registry* registry_ = nullptr;
  zwlr_output_manager_v1* manager_ = nullptr;
  std::vector<std::unique_ptr<Head>> heads_;
  std::uint32_t serial_ = 0;
  int outcome_ = 0;
  std::vector<FirstMode> first_;
};
