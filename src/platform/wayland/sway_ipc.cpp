/*
 * Speaks sway's IPC over a Unix socket opened in the constructor. exchange() writes a packed
 * header and the payload, reads the reply's header, checks magic, type and length, then reads the
 * payload; any failure closes the socket, so ok() is false from then on. command() and outputs()
 * parse the JSON reply with Qt and set error_ when it is not what they need.
 */
#include "platform/wayland/sway_ipc.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Six bytes with no terminating NUL, as the header carries them.
constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr std::uint32_t kRunCommand = 0;
constexpr std::uint32_t kGetOutputs = 3;
// Replies far larger than any layout's are refused, not read.
constexpr std::uint32_t kMaxReply = 1u << 22;

#pragma pack(push, 1)
// Packed so it matches the 14 bytes on the wire: 6 of magic, 4 of length, 4 of type.
struct Header {
  char magic[sizeof kMagic];
  std::uint32_t length;  // of the payload, in the machine's byte order
  std::uint32_t type;
};
#pragma pack(pop)
static_assert(sizeof(Header) == 14);

bool writeAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE; a partial send continues
    // where it stopped.
    const ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool readAll(int fd, void* data, std::size_t size) {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = recv(fd, p, size, 0);
    if (n < 0 && errno == EINTR) continue;
    // 0 means the peer closed before every byte came: false.
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

SwayIpc::SwayIpc() {
  const char* path = std::getenv("SWAYSOCK");
  if (!path || !*path) {
    error_ = "no sway IPC socket (SWAYSOCK is not set)";
    return;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path and its NUL must fit in sun_path.
  if (std::strlen(path) >= sizeof address.sun_path) {
    error_ = "the sway IPC socket's path is too long";
    return;
  }
  std::strcpy(address.sun_path, path);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    error_ = std::string("cannot reach sway's IPC socket (") + std::strerror(errno) + ")";
    if (fd >= 0) close(fd);
    return;
  }
  // The desktop's compositor runs as the user; another user's socket is not it.
  ucred peer{};
  socklen_t size = sizeof peer;
  // SO_PEERCRED gives the peer process's uid.
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != getuid()) {
    error_ = "the sway IPC socket belongs to another user";
    close(fd);
    return;
  }
  fd_ = fd;
}

SwayIpc::~SwayIpc() {
  if (fd_ >= 0) close(fd_);
}

bool SwayIpc::exchange(std::uint32_t type, const std::string& payload, std::string& reply) {
  if (fd_ < 0) return false;
  Header header{};
  std::memcpy(header.magic, kMagic, sizeof kMagic);
  header.length = static_cast<std::uint32_t>(payload.size());
  header.type = type;
  Header answer{};
  const bool sent = writeAll(fd_, &header, sizeof header) && writeAll(fd_, payload.data(), payload.size());
  // The reply must echo the request's type; otherwise the stream is out of step and the socket is
  // dropped.
  if (!sent || !readAll(fd_, &answer, sizeof answer) ||
      std::memcmp(answer.magic, kMagic, sizeof kMagic) != 0 || answer.type != type ||
      answer.length > kMaxReply) {
    error_ = "sway's IPC did not answer";
    close(fd_);
    fd_ = -1;
    return false;
  }
  // A length of 0 reads nothing and succeeds.
  reply.resize(answer.length);
  if (!readAll(fd_, reply.data(), reply.size())) {
    error_ = "sway's IPC did not answer";
    close(fd_);
    fd_ = -1;
    return false;
  }
  return true;
}

bool SwayIpc::command(const std::string& text) {
  std::string reply;
  if (!exchange(kRunCommand, text, reply)) return false;
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(reply));
  // One result object per part of the command, each needing success true. E.g.
  // [{"success":true},{"success":false,"error":"x"}] fails with x.
  if (!doc.isArray() || doc.array().isEmpty()) {
    error_ = "sway gave no answer to \"" + text + "\"";
    return false;
  }
  for (const QJsonValue& part : doc.array()) {
    if (part.toObject().value("success").toBool()) continue;
    error_ = "sway refused \"" + text + "\": " + part.toObject().value("error").toString().toStdString();
    return false;
  }
  return true;
}

bool SwayIpc::outputs(std::vector<Output>& out) {
  std::string reply;
  if (!exchange(kGetOutputs, {}, reply)) return false;
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(reply));
  if (!doc.isArray()) {
    error_ = "sway's list of outputs is not one";
    return false;
  }
  // Cleared only after a valid array, so a failure leaves out as it was.
  out.clear();
  for (const QJsonValue& value : doc.array()) {
    const QJsonObject o = value.toObject();
    const QJsonObject rect = o.value("rect").toObject();
    // Missing fields read as empty, false or 0.
    out.push_back({o.value("name").toString().toStdString(), o.value("active").toBool(),
                   rect.value("x").toInt(), rect.value("y").toInt(), rect.value("width").toInt(),
                   rect.value("height").toInt()});
  }
  return true;
}
