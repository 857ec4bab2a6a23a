#include "screen/line_channel.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vek {

namespace {

/// Connections served at once; more are closed at once (a sender sends
/// one message and goes).
constexpr size_t kMaxClients = 8;
/// Connections waiting to be taken.
constexpr int kBacklog = 8;

bool FromThisUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

}  // namespace

LineChannel::~LineChannel() { Close(); }

bool LineChannel::Listen(const std::string& socketPath, std::string& reason) {
  Close();
  sockaddr_un address{};
  if (!ChannelSocketAddress(socketPath, address, reason)) return false;
  struct stat status {};
  if (lstat(socketPath.c_str(), &status) == 0) {
    // A preview of the same description that ended without removing its
    // socket, or one still running: the newest preview takes the lines.
    if (!S_ISSOCK(status.st_mode) || status.st_uid != geteuid()) {
      reason = socketPath + ": exists and is not a socket of this user";
      return false;
    }
    unlink(socketPath.c_str());
  }
  listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listener_ < 0) {
    reason = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  // The folder is private already; the socket is too, from its making on.
  const mode_t mask = umask(0177);
  const int bound = bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  const int bindError = errno;
  umask(mask);
  if (bound != 0 || listen(listener_, kBacklog) != 0 || lstat(socketPath.c_str(), &status) != 0) {
    reason = socketPath + ": " + std::strerror(bound != 0 ? bindError : errno);
    close(listener_);
    listener_ = -1;
    if (bound == 0) unlink(socketPath.c_str());
    return false;
  }
  path_ = socketPath;
  device_ = status.st_dev;
  inode_ = status.st_ino;
  removedOnSignal_.RegisterFile(path_.c_str());
  return true;
}

std::vector<int> LineChannel::Fds() const {
  std::vector<int> fds;
  if (listener_ < 0) return fds;
  fds.push_back(listener_);
  for (const Client& client : clients_) fds.push_back(client.fd);
  return fds;
}

void LineChannel::Accept() {
  for (;;) {
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;  // none waiting (EAGAIN), or it went away
    if (clients_.size() >= kMaxClients || !FromThisUser(fd)) {
      ++refused_;
      close(fd);
      continue;
    }
    clients_.push_back(Client{fd, ""});
  }
}

bool LineChannel::ReadClient(Client& client, std::vector<ChannelLine>& lines) {
  char buffer[kMaxChannelMessage];
  for (;;) {
    const ssize_t got = read(client.fd, buffer, sizeof buffer);
    if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    if (got == 0) {
      // The sender is done; half a message at its end is refused.
      if (!client.pending.empty()) ++refused_;
      return false;
    }
    for (ssize_t i = 0; i < got; ++i) {
      const char ch = buffer[i];
      if (ch != '\n') {
        if (client.pending.size() + 1 >= kMaxChannelMessage) {
          ++refused_;
          return false;
        }
        client.pending += ch;
        continue;
      }
      std::optional<ChannelLine> line = ParseChannelLine(client.pending);
      client.pending.clear();
      if (!line) {
        ++refused_;
        return false;
      }
      lines.push_back(std::move(*line));
    }
  }
}

std::vector<ChannelLine> LineChannel::Poll() {
  std::vector<ChannelLine> lines;
  if (listener_ < 0) return lines;
  Accept();
  for (size_t i = 0; i < clients_.size();) {
    if (ReadClient(clients_[i], lines)) {
      ++i;
      continue;
    }
    close(clients_[i].fd);
    clients_.erase(clients_.begin() + static_cast<long>(i));
  }
  return lines;
}

void LineChannel::Close() {
  for (const Client& client : clients_) close(client.fd);
  clients_.clear();
  if (listener_ < 0) return;
  close(listener_);
  listener_ = -1;
  // A newer preview of the same description may have put its own socket
  // there: only ours is removed.
  struct stat status {};
  if (lstat(path_.c_str(), &status) == 0 && status.st_dev == device_ && status.st_ino == inode_) {
    unlink(path_.c_str());
  }
  removedOnSignal_.Unregister();
  path_.clear();
}

}  // namespace vek
