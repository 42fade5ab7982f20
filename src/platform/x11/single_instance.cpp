/*
 * Keeps one running copy per user and display with a lock file and a Unix socket beside it.
 * becomeFirst() takes a non-blocking exclusive flock on the lock file and only then binds the
 * socket, replacing a socket file already there. A later start uses sendCommand() or
 * askFirstToShow(): connect, write one newline-ended request, read one newline-ended answer. On
 * the first copy, dispatch() accepts one connection and hears only peers with the same uid. It
 * runs the show handler, or hands other commands to the command handler with a shared Requester,
 * so the answer may come after dispatch() returns.
 */
#include "platform/x11/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <thread>

namespace {

constexpr std::string_view kShow = "show";
constexpr std::string_view kOk = "ok";
// A failed request is answered with this prefix, the reason and a newline; sendCommand() strips
// both to give the reason back.
constexpr std::string_view kErrorPrefix = "error: ";
// Lines longer than these are not ours.
constexpr std::size_t kMaxRequest = 256;
// readLine() stops at this many bytes even without a newline; sendCommand() then reports that the
// exchange ended without an answer.
constexpr std::size_t kMaxAnswer = 1024;
// A request is written at once after connecting; one that does not come in
// this time is dropped rather than holding up the UI loop.
constexpr int kRequestMs = 500;
// waitToBecomeFirst() sleeps this long between tries, so a 1000 ms wait tries the lock about ten
// times.
constexpr int kLockRetryMs = 100;
constexpr int kListenBacklog = 8;

std::string describe(const std::string& what, int error) { return what + ": " + std::strerror(error); }

using Clock = std::chrono::steady_clock;

// Clamps to 0 once the deadline has passed, so poll() returns at once rather than getting a
// negative timeout, which would wait forever.
int msLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Reads one line of at most `max` bytes within `timeoutMs`; empty on failure,
// with `timedOut` set when the time ran out rather than the connection.
std::string readLine(int fd, std::size_t max, int timeoutMs, bool* timedOut = nullptr) {
  // The deadline is fixed once, so the whole line, not each byte, must arrive within timeoutMs.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string line;
  if (timedOut) *timedOut = false;
  while (line.size() < max && (line.empty() || line.back() != '\n')) {
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, msLeft(deadline));
    // An interrupted poll is retried with whatever time is left.
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0 && timedOut) *timedOut = true;
    if (ready <= 0) return std::string();
    char c = 0;
    // One byte at a time, so nothing past the newline is consumed; a peer that closed reads 0 and
    // ends with an empty line.
    if (read(fd, &c, 1) != 1) return std::string();
    line += c;
  }
  return line;
}

bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    // MSG_NOSIGNAL makes a closed peer give EPIPE instead of raising SIGPIPE in this process.
    const ssize_t n = send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    // A send of 0 bytes counts as failure, so the loop cannot spin without progress.
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// One line: a text that held a line break would end the exchange early.
std::string oneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text + '\n';
}

// The accepted connection of one request, closed once answered or once
// nobody holds the means to answer any more.
class Requester {
 public:
  explicit Requester(int fd) : fd_(fd) {}
  ~Requester() { close(fd_); }
  Requester(const Requester&) = delete;
  Requester& operator=(const Requester&) = delete;

  // Only the first answer is written and later calls do nothing; shutdown() ends the exchange for
  // the peer even while other holders of the shared pointer keep the descriptor open.
  void answer(const std::string& error) {
    if (answered_) return;
    answered_ = true;
    writeAll(fd_, oneLine(error.empty() ? std::string(kOk) : std::string(kErrorPrefix) + error));
    shutdown(fd_, SHUT_RDWR);
  }

 private:
  int fd_;
  bool answered_ = false;
};

bool socketAddress(const std::string& path, sockaddr_un& out) {
  out = {};
  out.sun_family = AF_UNIX;
  // The zeroed address must keep a terminating null, so a path as long as sun_path (108 bytes on
  // Linux) is refused.
  if (path.size() >= sizeof out.sun_path) return false;
  path.copy(out.sun_path, path.size());
  return true;
}

}  // namespace

// With directory "/run/user/1000" and key "k" the paths are "/run/user/1000/kelvaro-k.lock" and
// "/run/user/1000/kelvaro-k.socket".
SingleInstance::SingleInstance(std::string directory, std::string key)
    : lockPath_(directory + "/kelvaro-" + key + ".lock"), socketPath_(directory + "/kelvaro-" + key + ".socket") {}

SingleInstance::~SingleInstance() {
  // Only a copy that listened removes the socket file, so a later start that lost the lock never
  // removes the running copy's socket.
  if (listener_ >= 0) {
    close(listener_);
    unlink(socketPath_.c_str());
  }
  if (lock_ >= 0) close(lock_);
}

bool SingleInstance::becomeFirst() {
  error_.clear();
  if (listener_ >= 0) return true;
  // The lock descriptor stays open across calls, so each retry of waitToBecomeFirst() reuses it.
  if (lock_ < 0) {
    lock_ = open(lockPath_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock_ < 0) {
      error_ = describe("cannot open " + lockPath_, errno);
      return false;
    }
  }
  // EWOULDBLOCK means another copy holds the lock; error_ then stays empty, which
  // waitToBecomeFirst() takes as a reason to keep trying.
  if (flock(lock_, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) error_ = describe("cannot lock " + lockPath_, errno);
    return false;
  }
  // The result of listen() is not checked: the lock holder is first even without a socket, and
  // error_ says why.
  listen();
  return true;
}

bool SingleInstance::waitToBecomeFirst(int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!becomeFirst()) {
    // A real error ends the wait at once rather than being retried until the deadline.
    if (!error_.empty() || msLeft(deadline) == 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(kLockRetryMs));
  }
  return true;
}

// Only the holder of the lock binds the socket, so a socket file left by a
// copy that was killed is its to replace.
bool SingleInstance::listen() {
  sockaddr_un address;
  if (!socketAddress(socketPath_, address)) {
    error_ = "the path " + socketPath_ + " is too long for a socket";
    return false;
  }
  struct stat st {};
  // lstat() does not follow a symbolic link at the path, so a link or plain file there is refused,
  // not removed.
  if (lstat(socketPath_.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      error_ = socketPath_ + " is not a socket, left alone";
      return false;
    }
    // This copy holds the lock, so no other copy listens and an existing socket file is left from
    // one that ended.
    unlink(socketPath_.c_str());
  }
  // Non-blocking, so accept4() in dispatch() returns at once when no connection waits.
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, kListenBacklog) != 0) {
    error_ = describe("cannot listen on " + socketPath_, errno);
    if (fd >= 0) close(fd);
    return false;
  }
  listener_ = fd;
  return true;
}

bool SingleInstance::askFirstToShow(int timeoutMs) {
  std::string error;
  return sendCommand(std::string(kShow), timeoutMs, error);
}

bool SingleInstance::sendCommand(const std::string& command, int timeoutMs, std::string& error) {
  sockaddr_un address;
  if (!socketAddress(socketPath_, address)) {
    error = "the path " + socketPath_ + " is too long for a socket";
    return false;
  }
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = describe("cannot make a socket", errno);
    return false;
  }
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int why = errno;
    close(fd);
    // ENOENT (no socket file) and ECONNREFUSED (file but no listener) both mean no copy runs.
    error = why == ENOENT || why == ECONNREFUSED ? kNotRunning
                                                 : describe("cannot reach kelvaro at " + socketPath_, why);
    return false;
  }
  std::string line;
  bool timedOut = false;
  // The answer is read only if the request went out; otherwise line stays empty and the exchange
  // counts as ended without an answer.
  if (writeAll(fd, oneLine(command))) line = readLine(fd, kMaxAnswer, timeoutMs, &timedOut);
  close(fd);
  if (line == oneLine(std::string(kOk))) return true;
  // For "error: busy\n" the reason is "busy".
  if (line.starts_with(kErrorPrefix) && line.back() == '\n') {
    error = line.substr(kErrorPrefix.size(), line.size() - kErrorPrefix.size() - 1);
  } else if (timedOut) {
    // Integer seconds: 1500 ms reads "1 s" and 500 ms reads "0 s".
    error = "the running copy did not answer within " + std::to_string(timeoutMs / 1000) +
            " s (one of its boxes may be waiting for you)";
  } else {
    error = "the running copy ended the exchange without an answer";
  }
  return false;
}

void SingleInstance::dispatch() {
  const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  if (client < 0) return;
  // Any return before an answer drops the last Requester, whose destructor closes the connection
  // unanswered.
  const auto requester = std::make_shared<Requester>(client);
  ucred peer{};
  socklen_t size = sizeof peer;
  // Connections from processes of another uid are closed unanswered.
  const bool ours = getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
  if (!ours) return;
  std::string request = readLine(client, kMaxRequest, kRequestMs);
  // No trailing newline means the peer timed out, closed, or sent more than kMaxRequest bytes; the
  // request is dropped.
  if (request.empty() || request.back() != '\n') return;
  request.pop_back();
  if (request == kShow) {
    if (handler_) handler_();
    requester->answer("");
    return;
  }
  // The callback holds the Requester, keeping the connection open until the handler answers or the
  // record is dropped.
  RemoteCommand command{request, [requester](const std::string& error) { requester->answer(error); }};
  if (commandHandler_) {
    commandHandler_(command);
  } else {
    requester->answer("the running copy is not ready for commands yet");
  }
}

std::string userRuntimeDirectory(std::string& error) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // The variable is used only when it is an absolute path; an empty or relative value falls back
  // to /tmp.
  if (runtime && runtime[0] == '/') return runtime;
  const std::string own = "/tmp/kelvaro-" + std::to_string(getuid());
  return makePrivateDirectory(own, error) ? own : std::string();
}

bool makePrivateDirectory(const std::string& path, std::string& error) {
  // EEXIST is accepted; the check below decides whether what is there will do.
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    error = describe("cannot make " + path, errno);
    return false;
  }
  struct stat st {};
  // lstat() makes a link fail S_ISDIR; the mode must have no group or other bits, so 0700 passes
  // and 0755 fails.
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0) {
    error = path + " is not a directory private to this user";
    return false;
  }
  return true;
}
