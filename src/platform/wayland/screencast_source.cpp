/*
 * Runs one screen cast on a worker thread. run() starts a portal session with the kept restore
 * token, keeps any new token, opens the PipeWire remote and streams frames into frames_ until the
 * stop eventfd fires or the portal closes the session. stop() wakes every wait through that
 * eventfd and joins the thread. end() stops and marks the frames ended, after which resume() does
 * nothing.
 */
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
    // Without the eventfd no wait could be interrupted, so no thread is started and the frames end
    // at once.
    frames_.end();
    return;
  }
  start();
}

ScreencastSource::~ScreencastSource() {
  stop();
  if (stopFd_ >= 0) close(stopFd_);
}

void ScreencastSource::start() { thread_ = std::thread([this] { run(); }); }

void ScreencastSource::stop() {
  if (!thread_.joinable()) return;
  stopping_ = true;
  // Writing 1 makes the eventfd readable, which ends the portal's poll in the worker.
  const std::uint64_t one = 1;
  (void)!write(stopFd_, &one, sizeof one);
  thread_.join();
  // Reading drains the counter so that the next start() does not see a stale stop.
  std::uint64_t count = 0;
  (void)!read(stopFd_, &count, sizeof count);
  stopping_ = false;
}

void ScreencastSource::end() {
  stop();
  frames_.end();
}

void ScreencastSource::pause() {
  // A virtual source keeps its thread, because leaving run() destroys the portal, whose destructor
  // closes the session and takes the monitor away.
  if (source_ != ScreencastPortal::Source::Virtual) stop();
}

void ScreencastSource::resume() {
  if (thread_.joinable() || stopFd_ < 0 || frames_.ended()) return;
  frames_.resumed();
  start();
}

void ScreencastSource::failed(const char* why) {
  // Failures caused by stopping are expected; they log nothing and leave frames_ open for a later
  // resume().
  if (stopping_) return;
  LogWarning("%s: %s.\n", kName, why);
  frames_.end();
}

void ScreencastSource::run() {
  ScreencastPortal portal(stopFd_);
  ScreencastPortal::Shared shared;
  if (!portal.start(source_, token_.read(), shared)) {
    failed(portal.error().c_str());
    return;
  }
  if (!shared.restoreToken.empty() && !token_.write(shared.restoreToken)) {
    LogWarning("%s: cannot keep the screen cast's restore token.\n", kName);
  }
  const int fd = portal.openPipeWireRemote();
  if (fd < 0) {
    failed(portal.error().c_str());
    return;
  }
  PipeWireStream stream(fd, shared.node, frames_, shared.pointerRecords, wanted_);
  if (!stream.ok()) {
    failed("cannot connect to the screen cast's PipeWire stream");
    return;
  }
  // Blocks for the life of the session while `stream` stays in scope to deliver frames.
  if (!portal.watchUntilStopped() && !stopping_) {
    LogInfo("%s: the screen cast was ended.\n", kName);
    frames_.end();
  }
}
