// The open hand-off on POSIX: a local stream socket named Kestrune.socket in the
// single-instance lock's folder.
#include "platform/open_handoff.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/single_instance.h"

namespace kestrune {
namespace {

constexpr char kSocketName[] = "Kestrune.socket";
// Senders being read at once; more wait in the listen queue.
constexpr std::size_t kMaxOpenSenders = 16;
// How long a sender waits for room in the socket before giving up.
constexpr int kSendTimeoutSeconds = 10;

// A file descriptor closed with the object.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

// The socket's address, or nothing when the path does not fit sun_path whole.
std::optional<sockaddr_un> SocketAddress(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// One sender being read.
struct Sender {
  Descriptor socket;
  std::string received;
};

class SocketListener final : public OpenHandoffListener {
 public:
  SocketListener(Descriptor socket, std::string path)
      : socket_(std::move(socket)), path_(std::move(path)) {}
  ~SocketListener() override { ::unlink(path_.c_str()); }

  std::vector<std::vector<std::string>> TakeArrivedPaths() override {
    AcceptWaitingSenders();
    std::vector<std::vector<std::string>> arrived;
    for (auto sender = senders_.begin(); sender != senders_.end();) {
      bool ended = false;
      if (!ReadAvailable(*sender, &ended)) {
        sender = senders_.erase(sender);
      } else if (ended) {
        if (std::optional<std::vector<std::string>> paths = DecodeOpenHandoff(sender->received)) {
          arrived.push_back(std::move(*paths));
        }
        sender = senders_.erase(sender);
      } else {
        ++sender;
      }
    }
    return arrived;
  }

 private:
  void AcceptWaitingSenders() {
    while (senders_.size() < kMaxOpenSenders) {
      Descriptor peer(::accept4(socket_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
      if (!peer.valid()) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return;  // EAGAIN: no one waits
      }
      if (PeerIsOwnUser(peer.get())) senders_.push_back(Sender{std::move(peer), {}});
    }
  }

  // Reads what the sender has sent so far; false when it must be dropped (an error, or more
  // than a message may hold).
  static bool ReadAvailable(Sender& sender, bool* ended) {
    char buffer[16384];
    for (;;) {
      const ssize_t got = ::read(sender.socket.get(), buffer, sizeof buffer);
      if (got > 0) {
        sender.received.append(buffer, static_cast<std::size_t>(got));
        if (sender.received.size() > kMaxOpenHandoffBytes) return false;
        continue;
      }
      if (got == 0) {
        *ended = true;
        return true;
      }
      if (errno == EINTR) continue;
      return errno == EAGAIN || errno == EWOULDBLOCK;
    }
  }

  Descriptor socket_;
  std::string path_;
  std::vector<Sender> senders_;
};

// Connects to the listener at `address`; an invalid descriptor when none listens there.
Descriptor Connect(const sockaddr_un& address) {
  Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket.valid()) return socket;
  while (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
         0) {
    if (errno != EINTR) return Descriptor();
  }
  return socket;
}

bool SendAll(int socket, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return ::shutdown(socket, SHUT_WR) == 0;
}

}  // namespace

bool PeerIsOwnUser(int socket) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
         size == sizeof credentials && credentials.uid == ::geteuid();
}

std::optional<std::string> OpenHandoffSocketPath(Env& env) {
  const std::optional<std::string> lock = SingleInstanceLockPath(env);
  if (!lock) return std::nullopt;
  return lock->substr(0, lock->rfind('/') + 1) + kSocketName;
}

std::unique_ptr<OpenHandoffListener> ListenForOpenHandoff(Env& env) {
  const std::optional<std::string> path = OpenHandoffSocketPath(env);
  if (!path) return nullptr;
  const std::optional<sockaddr_un> address = SocketAddress(*path);
  if (!address) return nullptr;
  Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!socket.valid()) return nullptr;
  // The lock is ours, so a socket file there is a crashed instance's; anything else is left.
  struct stat existing {};
  if (::lstat(path->c_str(), &existing) == 0) {
    if (!S_ISSOCK(existing.st_mode) || ::unlink(path->c_str()) != 0) return nullptr;
  }
  // The file is made 0600 by bind itself, never wider for a moment.
  const mode_t old_mask = ::umask(0177);
  const int bound =
      ::bind(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
  ::umask(old_mask);
  if (bound != 0) return nullptr;
  struct stat made {};
  if (::lstat(path->c_str(), &made) != 0 || made.st_uid != ::geteuid() ||
      (made.st_mode & 0777) != 0600 || ::listen(socket.get(), SOMAXCONN) != 0) {
    ::unlink(path->c_str());
    return nullptr;
  }
  return std::make_unique<SocketListener>(std::move(socket), *path);
}

bool SendOpenHandoff(Env& env, const std::vector<std::string>& paths, OpenHandoffRetry retry) {
  const std::string message = EncodeOpenHandoff(paths);
  if (message.size() > kMaxOpenHandoffBytes) return false;
  const std::optional<std::string> path = OpenHandoffSocketPath(env);
  if (!path) return false;
  const std::optional<sockaddr_un> address = SocketAddress(*path);
  if (!address) return false;
  for (int attempt = 0; attempt < retry.attempts; ++attempt) {
    if (attempt > 0) env.SleepForMilliseconds(retry.interval_ms);
    const Descriptor socket = Connect(*address);
    if (!socket.valid()) continue;
    // The listener must be this user's own, or the paths go nowhere.
    if (!PeerIsOwnUser(socket.get())) return false;
    const timeval timeout{kSendTimeoutSeconds, 0};
    ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    return SendAll(socket.get(), message);
  }
  return false;
}

}  // namespace kestrune
