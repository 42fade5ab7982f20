/*
 * Runs a listening socket on a free abstract X display address and, for each client that connects,
 * opens a connection to the real server's socket and starts two threads. One thread copies the
 * server's bytes back unchanged. The other passes the client's bytes on whole message by message,
 * renaming the extension in any QueryExtension that asks for the hidden one. The constructor picks
 * the display and starts the accepting thread; the destructor shuts every socket down so that each
 * blocking read returns, joins all threads, and only then closes the descriptors.
 */
#include "extension_hiding_proxy.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace {

// Displays from here on are free: test servers take the lowest numbers.
constexpr int kFirstDisplay = 4000;
constexpr int kDisplays = 100;
// The core protocol's QueryExtension opcode; that request holds the name's length at bytes 4 and 5
// and the name itself from byte 8.
constexpr std::uint8_t kQueryExtension = 98;
// The fixed part of the connection set-up a client sends first; bytes 6 and 8 hold the lengths of
// the authorization name and data.
constexpr std::size_t kSetupHeader = 12;

std::uint32_t le16(const std::uint8_t* p) { return p[0] | p[1] << 8; }
std::uint32_t le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
// Rounds up to a multiple of 4, as X pads every variable part: 18 becomes 20, and 16 stays 16.
std::size_t pad4(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

// The X sockets of display N: Linux clients try the abstract one first.
sockaddr_un addressOf(int display, bool abstract, socklen_t& length) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::string path = "/tmp/.X11-unix/X";
  path += std::to_string(display);
  // The abstract form starts one byte in, after the NUL that marks it, and the length counts that
  // byte and the path but no trailing NUL; the zeroed struct still ends the filesystem form.
  std::memcpy(a.sun_path + (abstract ? 1 : 0), path.data(), path.size());
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + (abstract ? 1 : 0));
  return a;
}

// A peer that has gone ends the pump, not the test (no SIGPIPE).
bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The length of the message at `p` (the set-up first, then requests), or 0
// while it has not all come.
std::size_t messageLength(const std::uint8_t* p, std::size_t available, bool setup) {
  if (setup) {
    if (available < kSetupHeader) return 0;
    // With an 18-byte authorization name and 16 bytes of data: 12 + 20 + 16 = 48 bytes.
    const std::size_t n = kSetupHeader + pad4(le16(p + 6)) + pad4(le16(p + 8));
    return available < n ? 0 : n;
  }
  if (available < 4) return 0;
  // The field counts 4-byte units: a QueryExtension for a 15-letter name is 8 + 15 bytes, padded
  // to 24, so the field holds 6.
  std::size_t n = le16(p + 2) * 4;
  if (n == 0) {  // BIG-REQUESTS: the length follows
    if (available < 8) return 0;
    n = le32(p + 4) * 4;
  }
  return available < n ? 0 : n;
}

void passRequests(int client, int server, const std::string& hidden) {
  std::vector<std::uint8_t> pending;
  std::uint8_t chunk[65536];
  bool setup = true;
  ssize_t got = 0;
  while ((got = read(client, chunk, sizeof chunk)) > 0) {
    pending.insert(pending.end(), chunk, chunk + got);
    std::size_t done = 0;
    // Only whole messages are handled; a message split across reads waits in pending for its rest,
    // and the loop stops at the first one not yet complete.
    while (std::size_t n = messageLength(pending.data() + done, pending.size() - done, setup)) {
      std::uint8_t* m = pending.data() + done;
      const std::size_t nameLength = setup ? 0 : le16(m + 4);
      if (!setup && m[0] == kQueryExtension && 8 + nameLength <= n &&
          std::string(reinterpret_cast<char*>(m + 8), nameLength) == hidden) {
        // Changing the first letter keeps the request's length and padding, so the server simply
        // answers for a name it does not know.
        m[8] = '_';
      }
      // Only the very first message is the set-up, and it is never rewritten.
      setup = false;
      done += n;
    }
    // Whole messages go out together; the unfinished tail stays for the next read.
    if (!writeAll(server, pending.data(), done)) break;
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(done));
  }
  // Passing the client's end of input on lets the server close its side, which in turn ends the
  // reply pump.
  shutdown(server, SHUT_WR);
}

void passReplies(int server, int client) {
  std::uint8_t chunk[65536];
  ssize_t got = 0;
  while ((got = read(server, chunk, sizeof chunk)) > 0) {
    if (!writeAll(client, chunk, static_cast<std::size_t>(got))) break;
  }
  shutdown(client, SHUT_WR);
}

}  // namespace

ExtensionHidingProxy::ExtensionHidingProxy(const std::string& server, std::string hidden)
    : hidden_(std::move(hidden)) {
  socklen_t length = 0;
  const sockaddr_un real = addressOf(std::stoi(server.substr(1)), false, length);
  // The filesystem path as a C string: server ":0" gives /tmp/.X11-unix/X0.
  serverSocket_ = real.sun_path;
  listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Tries displays 4000 to 4099 in order on the same socket until one binds and listens; if none
  // does, display_ stays empty and no thread is started.
  for (int n = kFirstDisplay; listener_ >= 0 && n < kFirstDisplay + kDisplays; ++n) {
    const sockaddr_un a = addressOf(n, true, length);
    if (bind(listener_, reinterpret_cast<const sockaddr*>(&a), length) == 0 && listen(listener_, 8) == 0) {
      display_ = ':' + std::to_string(n);
      break;
    }
  }
  if (display_.empty()) return;
  acceptor_ = std::thread([this] { accept(); });
}

ExtensionHidingProxy::~ExtensionHidingProxy() {
  // Shutting the listener down makes the blocked accept4 fail, so accept() returns and the join
  // can finish.
  if (listener_ >= 0) shutdown(listener_, SHUT_RDWR);
  if (acceptor_.joinable()) acceptor_.join();
  if (listener_ >= 0) close(listener_);
  {
    std::lock_guard lock(mutex_);
    // Each shutdown makes that connection's pumps stop reading, so the joins below end; closing
    // comes only after them, so no descriptor number is reused while a pump still reads it.
    for (int s : sockets_) shutdown(s, SHUT_RDWR);
  }
  for (std::thread& t : pumps_) t.join();
  for (int s : sockets_) close(s);
}

void ExtensionHidingProxy::accept() {
  for (;;) {
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, serverSocket_.data(), serverSocket_.size());
    // The address is passed at full size, its path ended by the zeroed bytes; a failed connection
    // drops just this client and the loop waits for the next.
    if (server < 0 || connect(server, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
      close(client);
      if (server >= 0) close(server);
      continue;
    }
    // The lock guards the two lists that the destructor walks.
    std::lock_guard lock(mutex_);
    sockets_.push_back(client);
    sockets_.push_back(server);
    pumps_.emplace_back([this, client, server] { passRequests(client, server, hidden_); });
    pumps_.emplace_back([client, server] { passReplies(server, client); });
  }
}
