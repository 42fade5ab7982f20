/*
 * Keeps a virtual monitor on the desktop by owning a screen cast of the portal's virtual source,
 * and hands out frame sources that share that cast. attach() starts a cast of the asked size,
 * waits for its first frame and checks the size the stream reports. frames() wraps the same shared
 * cast. detach() ends the cast, which ends the frames every wrapper reads, though the wrappers
 * keep the object itself alive.
 */
#include "platform/wayland/portal_virtual_monitor.h"

#include "platform/wayland/screencast_source.h"
#include "platform/x11/randr_displays.h"

namespace {

// The portal may ask the user before it makes the monitor.
constexpr int kFirstFrameMs = 30000;

// The capture's view of a cast that the monitor owns.
class SharedCast : public FrameSource {
 public:
  explicit SharedCast(std::shared_ptr<ScreencastSource> cast) : cast_(std::move(cast)) {}
  OutputFrames& frames() override { return cast_->frames(); }
  void pause() override { cast_->pause(); }
  void resume() override { cast_->resume(); }

 private:
  std::shared_ptr<ScreencastSource> cast_;
};

}  // namespace

PortalVirtualMonitor::PortalVirtualMonitor(std::string stateDirectory)
    : stateDirectory_(std::move(stateDirectory)) {}

PortalVirtualMonitor::~PortalVirtualMonitor() { detach(); }

bool PortalVirtualMonitor::offered() { return ScreencastPortal::answers(ScreencastPortal::Source::Virtual); }

bool PortalVirtualMonitor::attached() const { return cast_ && !cast_->frames().ended(); }

bool PortalVirtualMonitor::attach(int width, int height) {
  error_.clear();
  // A live cast of the same size needs nothing redone; any other case closes the old cast first,
  // so two casts never run at once.
  if (attached() && width == width_ && height == height_) return true;
  detach();
  cast_ = std::make_shared<ScreencastSource>(RestoreToken(stateDirectory_, RandrDisplays::kExtensionName),
                                             ScreencastPortal::Source::Virtual, ScreenSize{width, height});
  const bool shown = cast_->frames().waitFirst(kFirstFrameMs);
  const ScreenSize size = cast_->frames().size();
  // A stream of 1280x720 when 1920x1080 was asked counts as failure just like no frame at all, and
  // the cast is closed.
  if (!shown || size.width != width || size.height != height) {
    error_ = shown ? "the portal made a virtual monitor of another size" : "the portal made no virtual monitor";
    detach();
    return false;
  }
  width_ = width;
  height_ = height;
  return true;
}

void PortalVirtualMonitor::detach() {
  if (cast_) cast_->end();
  cast_.reset();
}

std::unique_ptr<FrameSource> PortalVirtualMonitor::frames() const {
  if (!attached()) return nullptr;
  return std::make_unique<SharedCast>(cast_);
}
