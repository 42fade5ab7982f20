#pragma once

#include <memory>

#include "platform/wayland/shortcuts_portal.h"
#include "platform/x11/desktop_events.h"

// The desktop's input as another source sees it, and the hotkey through the
// desktop portal's global shortcuts, which the desktop binds (and may let the
// user change) in place of a grab that Wayland does not allow.
class PortalHotKeyInput : public RawInput {
 public:
  explicit PortalHotKeyInput(std::unique_ptr<RawInput> input);
  ~PortalHotKeyInput() override;
  PortalHotKeyInput(const PortalHotKeyInput&) = delete;
  PortalHotKeyInput& operator=(const PortalHotKeyInput&) = delete;

  int fd() const override { return epoll_; }
  void dispatch() override;
  bool watchMouse(MouseHandler handler) override { return input_->watchMouse(std::move(handler)); }
  bool watchKeys(KeyHandler handler) override { return input_->watchKeys(std::move(handler)); }
  // One hotkey at a time; its combination is the trigger the portal is asked to prefer.
  bool grabHotKey(std::uint32_t modifiers, std::uint32_t virtualKey, std::function<void()> pressed) override;
  void ungrabHotKey(std::uint32_t modifiers, std::uint32_t virtualKey) override;

 private:
  std::unique_ptr<RawInput> input_;
  ShortcutsPortal portal_;
  int epoll_ = -1;
  bool bound_ = false;
};
