#pragma once

#include <systemd/sd-bus.h>

#include <cstdint>
#include <functional>
#include <string>

// The ways a screen cast shows the pointer, as the portal numbers them.
enum class CursorMode : std::uint32_t { Hidden = 1, Embedded = 2, Metadata = 4 };

// Of the modes `available` (a mask of them), the pointer drawn in by the
// compositor, as our other captures draw it; else described beside the
// frames, for us to draw; else none.
CursorMode chooseCursorMode(std::uint32_t available);

// The desktop portal's screen cast (org.freedesktop.portal.ScreenCast) over
// the session bus: a session that shares one monitor, its PipeWire node and
// the remote to reach it. The portal may ask the user which monitor; a
// restore token from an earlier run lets it answer without asking. Every
// call blocks until the portal answers, the stop descriptor becomes readable
// or the bus fails; one thread at a time.
class ScreencastPortal {
 public:
  // What the session shares once started.
  struct Shared {
    std::uint32_t node = 0;
    std::string restoreToken;  // empty when the portal gives none
    // The pointer comes beside the frames, in the stream's records, not
    // drawn in (the portal offers no other way to see it).
    bool pointerRecords = false;
  };

  // `stopFd` readable ends every wait.
  explicit ScreencastPortal(int stopFd);
  ~ScreencastPortal();
  ScreencastPortal(const ScreencastPortal&) = delete;
  ScreencastPortal& operator=(const ScreencastPortal&) = delete;

  // What the session shares: a monitor of the desktop, or a virtual monitor
  // the compositor makes for the session and takes away when it closes.
  enum class Source : std::uint32_t { Monitor = 1, Virtual = 4 };

  // Whether a portal with the screen cast of `source` answers on the session bus.
  static bool answers(Source source = Source::Monitor);

  // Creates the session and has one source chosen and started, the pointer
  // drawn into the frames where the portal can, else described beside them
  // where it can; `restoreToken` may be empty.
  // False with error() saying why.
  bool start(Source source, const std::string& restoreToken, Shared& out);
  // A descriptor of the PipeWire remote that reaches the shared node, the
  // caller's to close; -1 on failure.
  int openPipeWireRemote();
  // Waits for the bus until the stop descriptor is readable; false when the
  // portal closed the session or the bus went away first.
  bool watchUntilStopped();
  const std::string& error() const { return error_; }

  struct Reply;

 private:
  using Append = std::function<void(sd_bus_message*)>;
  // Calls `method` with the arguments `leading` appends, then the options
  // `options` appends beside a fresh request token, and waits for its
  // Response; `what` names the request for error().
  bool request(const char* method, const char* what, const Append& leading, const Append& options,
               Reply& reply);
  bool waitFor(const bool& done);
  std::string nextToken();

  int stopFd_;
  sd_bus* bus_ = nullptr;
  std::string session_;
  std::string error_;
  unsigned tokens_ = 0;
  bool closed_ = false;
};
