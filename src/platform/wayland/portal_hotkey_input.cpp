/*
 * Wraps another RawInput so that mouse and key watching pass straight through to it, while the
 * single hotkey is bound through the portal's global shortcuts. The wrapped input's descriptor and
 * the portal's both sit in one epoll set. That set's descriptor is what fd() returns, and
 * dispatch() hands each ready descriptor to its owner.
 */
#include "platform/wayland/portal_hotkey_input.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <string>

#include "platform/window_system.h"

namespace {

constexpr const char* kShortcutId = "clear-ghost";
constexpr const char* kDescription = "Kelvaro: 全屏刷新, 清除残影";
constexpr int kMaxEvents = 2;

// The portal's notation of a combination ("ALT+c"); empty for one it has
// no name for here. Letter keys' virtual-key codes are their capitals.
std::string triggerOf(std::uint32_t modifiers, std::uint32_t virtualKey) {
  // Only a letter alone or with Alt has a name here. For virtualKey 'C' with kModAlt this gives
  // "ALT+c", with no modifiers "c", and with any other modifier bit set an empty string, which
  // grabHotKey treats as refusal.
  if (virtualKey < 'A' || virtualKey > 'Z' || (modifiers & ~kModAlt) != 0) return {};
  std::string trigger = (modifiers & kModAlt) ? "ALT+" : "";
  return trigger + static_cast<char>(virtualKey - 'A' + 'a');
}

// A negative descriptor is skipped, so a source without one is never reported ready.
void add(int epoll, int fd) {
  if (fd < 0) return;
  epoll_event e{};
  e.events = EPOLLIN;
  e.data.fd = fd;
  epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &e);
}

}  // namespace

PortalHotKeyInput::PortalHotKeyInput(std::unique_ptr<RawInput> input) : input_(std::move(input)) {
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  add(epoll_, input_->fd());
  add(epoll_, portal_.fd());
}

PortalHotKeyInput::~PortalHotKeyInput() {
  portal_.unbind();
  if (epoll_ >= 0) close(epoll_);
}

void PortalHotKeyInput::dispatch() {
  epoll_event events[kMaxEvents];
  // A timeout of 0 returns at once with whatever is ready, and the two registered sources give at
  // most two events per call.
  const int n = epoll_wait(epoll_, events, kMaxEvents, 0);
  for (int i = 0; i < n; ++i) {
    if (events[i].data.fd == portal_.fd()) {
      portal_.process();
    } else {
      input_->dispatch();
    }
  }
}

bool PortalHotKeyInput::grabHotKey(std::uint32_t modifiers, std::uint32_t virtualKey, std::function<void()> pressed) {
  const std::string trigger = triggerOf(modifiers, virtualKey);
  // A second grab while one is bound fails without asking the portal again, since only one
  // shortcut id is used.
  if (bound_ || trigger.empty()) return false;
  bound_ = portal_.bind(kShortcutId, kDescription, trigger, std::move(pressed));
  return bound_;
}

void PortalHotKeyInput::ungrabHotKey(std::uint32_t, std::uint32_t) {
  if (!bound_) return;
  portal_.unbind();
  bound_ = false;
}
