#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sim/sim_user_interface.h"
#include "platform/user_interface.h"

// Records every timed box and answers as if it had timed out.
class SimTimedMessageBox : public TimedMessageBox {
 public:
  struct Box : SimUserInterface::Box {
    std::uint32_t timeoutMs;
  };

  MessageBoxAnswer show(WindowHandle owner, const std::string& text, const std::string& caption,
                        MessageBoxKind kind, std::uint32_t timeoutMs) override;

  std::vector<Box> boxes();
  // Runs on the showing thread while the box is open, before it times out.
  // Set before any thread shows a box.
  std::function<void(const Box&)> whileOpen;

 private:
  std::mutex mutex_;
  std::vector<Box> boxes_;
};
