// panelsim-usbredir: the emulated panel as a USB device for one usbredir
// host (QEMU's usb-redir), with the same settings as the preloaded library
// (PANELSIM_DIR, PANELSIM_TIMING, PANELSIM_FAIL, PANELSIM_STATUS; with
// PANELSIM_DEVICES=0 it starts unplugged). It ends when the host hangs up, or
// on SIGTERM or SIGINT, writing what it held back.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "control_channel.h"
#include "usbredir_device.h"

namespace {

constexpr const char* kUsage =
    "usage: panelsim-usbredir [--port PORT] [--control SOCKET]\n"
    "Serves the emulated panel over usbredir on 127.0.0.1:PORT (0, the default,\n"
    "takes a free port) to one host and says on standard output where it listens.\n"
    "With --control, takes commands on the local socket SOCKET (a path it creates).\n";

// Set by the stop handler and read by the main loop's condition.
volatile sig_atomic_t stopRequested = 0;

struct Arguments {
  int port = 0;
  std::string control;
};

bool parseArguments(int argc, char** argv, Arguments& a) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Each option takes a value, so a last argument with nothing after it fails, whatever it is.
    if (i + 1 >= argc) return false;
    if (arg == "--port") {
      char* end = nullptr;
      const long port = std::strtol(argv[++i], &end, 10);
      // Trailing characters are rejected; port 0 is allowed and asks the kernel for a free one.
      if (*end != '\0' || port < 0 || port > 65535) return false;
      a.port = static_cast<int>(port);
    } else if (arg == "--control") {
      a.control = argv[++i];
    } else {
      return false;
    }
  }
  return true;
}

int fail(const std::string& what) {
  std::fprintf(stderr, "panelsim-usbredir: %s: %s\n", what.c_str(), std::strerror(errno));
  return 1;
}

void setNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Only this machine's programs reach the panel.
int listenLoopback(int port, int& boundPort) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int on = 1;
  // Lets a new run bind the same port soon after the previous one ended.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  socklen_t size = sizeof addr;
  // The backlog of 1 fits the single host; getsockname reads back the port the kernel chose when 0
  // was asked for.
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0 || listen(fd, 1) < 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) < 0) {
    close(fd);
    return -1;
  }
  boundPort = ntohs(addr.sin_port);
  return fd;
}

// A socket of the owner's only; an existing file at the path is left alone.
int listenLocal(const std::string& path) {
  sockaddr_un addr{};
  // sun_path needs room for the terminating zero, which the zeroed address supplies.
  if (path.size() >= sizeof addr.sun_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size());
  // The mask in force during bind gives the socket file owner-only permissions; it is restored
  // right after.
  const mode_t previous = umask(0077);
  const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  umask(previous);
  if (!bound || listen(fd, 4) < 0) {
    close(fd);
    return -1;
  }
  return fd;
}

struct ControlClient {
  int fd;
  std::string pending;  // a line not yet whole
};

// Answers each whole line; false when the client has gone.
bool serveControl(ControlClient& c, panelsim::UsbRedirDevice* device) {
  char buffer[512];
  const ssize_t n = read(c.fd, buffer, sizeof buffer);
  // A read of 0 means the client closed; EAGAIN and EINTR keep it.
  if (n <= 0) return n < 0 && (errno == EAGAIN || errno == EINTR);
  c.pending.append(buffer, static_cast<std::size_t>(n));
  // Only whole lines are answered; a partial one stays in pending for the next read.
  for (std::size_t end; (end = c.pending.find('\n')) != std::string::npos;) {
    std::string line = c.pending.substr(0, end);
    c.pending.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::string answer = panelsim::runControlCommand(line, device) + "\n";
    if (write(c.fd, answer.data(), answer.size()) < 0) return false;
  }
  return true;
}

// -1 makes ppoll wait with no time-out.
int pollTimeoutMs(const panelsim::UsbRedirDevice* device) {
  if (!device) return -1;
  const auto due = device->nextDue();
  if (!due) return -1;
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  // Rounded up so that the wait does not end just before the answer is due; one already due gives
  // 0.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - now).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  if (!parseArguments(argc, argv, args)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  struct sigaction stop {};
  stop.sa_handler = [](int) { stopRequested = 1; };
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGINT, &stop, nullptr);
  // Writing to a host or client that has gone then fails with EPIPE instead of ending the program.
  signal(SIGPIPE, SIG_IGN);
  // The stop signals come only while waiting, so that none falls between the
  // check of the flag and the wait.
  sigset_t stopSignals, waiting;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  // The old mask saved in waiting is what ppoll installs, so the stop signals are unblocked only
  // during the wait.
  sigprocmask(SIG_BLOCK, &stopSignals, &waiting);

  int port = 0;
  const int listener = listenLoopback(args.port, port);
  if (listener < 0) return fail("cannot listen on port " + std::to_string(args.port));
  const int controlListener = args.control.empty() ? -1 : listenLocal(args.control);
  if (!args.control.empty() && controlListener < 0) return fail("cannot listen on " + args.control);
  // Flushed at once so a parent reading a pipe learns the port before any host connects.
  std::printf("panelsim-usbredir: listening on 127.0.0.1:%d\n", port);
  std::fflush(stdout);

  std::unique_ptr<panelsim::UsbRedirDevice> device;
  std::vector<ControlClient> clients;
  bool hostGone = false;
  while (!stopRequested && !hostGone) {
    std::vector<pollfd> fds;
    // Slot 0 is the listener until a host connects and the host's socket after that; the listener
    // is then no longer polled, so a later host waits in the backlog.
    fds.push_back({device ? device->socket() : listener,
                   static_cast<short>(POLLIN | (device && device->hasOutput() ? POLLOUT : 0)), 0});
    if (controlListener >= 0) fds.push_back({controlListener, POLLIN, 0});
    for (const ControlClient& c : clients) fds.push_back({c.fd, POLLIN, 0});
    const int timeoutMs = pollTimeoutMs(device.get());
    // 1500 ms become 1 s and 500000000 ns.
    const timespec timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
    if (ppoll(fds.data(), fds.size(), timeoutMs < 0 ? nullptr : &timeout, &waiting) < 0) {
      // A stop signal interrupts ppoll with EINTR, and the loop condition then sees the flag.
      if (errno == EINTR) continue;
      return fail("poll");
    }
    if (!device && (fds[0].revents & POLLIN)) {
      const int s = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (s >= 0) {
        setNonBlocking(s);
        device = std::make_unique<panelsim::UsbRedirDevice>(s);
      }
    } else if (device && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      hostGone = !device->receive();
    }
    // Control clients' slots follow the host slot and, when present, the control listener's.
    std::size_t next = controlListener >= 0 ? 2 : 1;
    if (controlListener >= 0 && (fds[1].revents & POLLIN)) {
      const int c = accept4(controlListener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (c >= 0) clients.push_back({c, {}});
    }
    // A client accepted in this round has no slot yet; the bound on fds skips it until the next
    // round.
    for (std::size_t i = 0; i < clients.size() && next + i < fds.size(); ++i) {
      if (fds[next + i].revents == 0) continue;
      if (!serveControl(clients[i], device.get())) {
        close(clients[i].fd);
        clients[i].fd = -1;
      }
    }
    // Dropped only after the loop, so client indices stay aligned with their poll slots while
    // serving.
    std::erase_if(clients, [](const ControlClient& c) { return c.fd < 0; });
    // Sending after receiving lets answers to transfers taken in this round go out in the same
    // round.
    if (device && !hostGone) hostGone = !device->send();
  }
  for (const ControlClient& c : clients) close(c.fd);
  // Removes the socket file listenLocal created, so the path can be bound again.
  if (controlListener >= 0) unlink(args.control.c_str());
  // Destroying the device closes the host's socket.
  device.reset();
  return 0;
}
