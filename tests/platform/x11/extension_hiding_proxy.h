#pragma once

// An X display that passes every client on to a real one but hides one
// extension from them: their QueryExtension for it reaches the server under a
// name it does not know. For what no test server can leave out (Xvfb always
// has XInput). Little-endian clients only, as this machine's are.

#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ExtensionHidingProxy {
 public:
  // `server` is a display ":N" of this machine; `hidden` an extension's name.
  ExtensionHidingProxy(const std::string& server, std::string hidden);
  ~ExtensionHidingProxy();
  ExtensionHidingProxy(const ExtensionHidingProxy&) = delete;
  ExtensionHidingProxy& operator=(const ExtensionHidingProxy&) = delete;

  // ":N", or empty when no display could be offered.
  const std::string& display() const { return display_; }

 private:
  void accept();

  std::string serverSocket_;
  std::string hidden_;
  std::string display_;
  int listener_ = -1;
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<int> sockets_;  // of every connection, both ends
  std::vector<std::thread> pumps_;
};
