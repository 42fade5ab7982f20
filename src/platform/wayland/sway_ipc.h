#pragma once

#include <cstdint>
#include <string>
#include <vector>

// sway's IPC over the socket that SWAYSOCK names, in its own framing: a
// header of "i3-ipc", the payload's length and the message type, then JSON.
// Only a socket of a process of this user is spoken to. One call at a time.
class SwayIpc {
 public:
  struct Output {
    std::string name;
    bool active = false;  // on the desktop
    int x = 0;            // its place and size in the layout
    int y = 0;
    int width = 0;
    int height = 0;
  };

  SwayIpc();
  ~SwayIpc();
  SwayIpc(const SwayIpc&) = delete;
  SwayIpc& operator=(const SwayIpc&) = delete;

  // False when there is no sway to speak to; error() says why.
  bool ok() const { return fd_ >= 0; }
  const std::string& error() const { return error_; }

  // Runs a command; false, with error() saying why, unless sway reports
  // every part of it done.
  bool command(const std::string& text);
  // Every output sway knows, enabled or not; false when it did not answer.
  bool outputs(std::vector<Output>& out);

 private:
  bool exchange(std::uint32_t type, const std::string& payload, std::string& reply);

  int fd_ = -1;
  std::string error_;
};
