#include "platform/wayland/screencast_source.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include "log/log.h"
#include "platform/wayland/pipewire_stream.h"
#include "platform/wayland/screencast_portal.h"

namespace {

constexpr const char* kName = "ScreencastSource";

}  // namespace

ScreencastSource::ScreencastSource(RestoreToken token)
    : ScreencastSource(std::move(token), ScreencastPortal::Source::Monitor, {}) {}

ScreencastSource::ScreencastSource(RestoreToken token, ScreencastPortal::Source source, ScreenSize wanted)
    : token_(std::move(token)), source_(source), wanted_(wanted) {
  stopFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (stopFd_ < 0) {
    frames_.end();
    return;
  }
  thread_ = std::thread([this] { run(); });
}

ScreencastSource::~ScreencastSource() {
  stop();
  if (stopFd_ >= 0) close(stopFd_);
}

void ScreencastSource::stop() {
  if (stopFd_ >= 0) {
    const std::uint64_t one = 1;
    (void)!write(stopFd_, &one, sizeof one);
  }
  if (thread_.joinable()) thread_.join();
  frames_.end();
}

void ScreencastSource::run() {
  ScreencastPortal portal(stopFd_);
  ScreencastPortal::Shared shared;
  if (!portal.start(source_, token_.read(), shared)) {
    LogWarning("%s: %s.\n", kName, portal.error().c_str());
    frames_.end();
    return;
  }
  if (!shared.restoreToken.empty() && !token_.write(shared.restoreToken)) {
    LogWarning("%s: cannot keep the screen cast's restore token.\n", kName);
  }
  const int fd = portal.openPipeWireRemote();
  if (fd < 0) {
    LogWarning("%s: %s.\n", kName, portal.error().c_str());
    frames_.end();
    return;
  }
  PipeWireStream stream(fd, shared.node, frames_, wanted_);
  if (!stream.ok()) {
    LogWarning("%s: cannot connect to the screen cast's PipeWire stream.\n", kName);
    frames_.end();
    return;
  }
  if (!portal.watchUntilStopped()) {
    LogInfo("%s: the screen cast was ended.\n", kName);
    frames_.end();
  }
}
