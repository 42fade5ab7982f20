#pragma once

// One copy of the program per user and display. The first copy holds a lock
// on a file in the user's runtime directory, which the kernel lets go however
// the copy ends, so that no lock outlives a kill; it listens on a socket
// beside it. A later start finds the lock taken and asks the running copy
// over that socket to show its window; a command line such as
// `kelvaro --clear-ghost` sends its command the same way. Only the user's own
// processes are heard.
//
// The exchange is one line each way: the request ("show", or a command such as
// "mode mirror-800x600"), then "ok" or "error: " and why.

#include <functional>
#include <string>

#include "platform/window_messages.h"
#include "platform/x11/desktop_events.h"

class SingleInstance : public RequestSource {
 public:
  // What sendCommand() says when no copy listens.
  static constexpr const char* kNotRunning = "no copy runs on this display";

  // The lock and the socket of the display `key` in `directory`.
  SingleInstance(std::string directory, std::string key);
  ~SingleInstance() override;
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Takes the lock and listens; false while another copy holds the lock, or
  // when the lock cannot be had (error() then says why). A copy that has the
  // lock but cannot listen is first all the same (error() says why).
  bool becomeFirst();
  // Waits up to `timeoutMs` for the lock, as when the copy that holds it is
  // ending.
  bool waitToBecomeFirst(int timeoutMs);
  // Asks the copy that holds the lock to show its window; true once it said
  // it did, within `timeoutMs`.
  bool askFirstToShow(int timeoutMs);
  // Sends `command` to the running copy and waits up to `timeoutMs` for its
  // answer; false, with `error` saying why, when it was not done (also when
  // no copy runs, or none answers).
  bool sendCommand(const std::string& command, int timeoutMs, std::string& error);
  const std::string& error() const { return error_; }

  // The listening socket; -1 unless this copy is first.
  int fd() const override { return listener_; }
  // Answers one request.
  void dispatch() override;
  // The requests to show the window.
  void watch(Handler handler) override { handler_ = std::move(handler); }
  // The other commands; each is answered through its record. Until there is
  // a handler they are answered as not taken.
  using CommandHandler = std::function<void(RemoteCommand&)>;
  void watchCommands(CommandHandler handler) { commandHandler_ = std::move(handler); }

 private:
  bool listen();

  std::string lockPath_;
  std::string socketPath_;
  int lock_ = -1;
  int listener_ = -1;
  std::string error_;
  Handler handler_;
  CommandHandler commandHandler_;
};

// $XDG_RUNTIME_DIR, else a directory of the user's own under /tmp (see
// makePrivateDirectory); empty, with `error` saying why, when there is none.
std::string userRuntimeDirectory(std::string& error);

// Makes `path` a directory private to this user, or finds that it is one;
// false, with `error` saying why, when it is a link, not a directory,
// someone else's or open to others.
bool makePrivateDirectory(const std::string& path, std::string& error);
