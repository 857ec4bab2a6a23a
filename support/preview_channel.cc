/*
 * Works out where a preview's socket lives and frames, checks and sends the message that goes over
 * it. The path from ChannelDescriptionPath serves twice, hashed into the socket's name by
 * ChannelSocketPath and carried as text in the message, so both ends must start from the same
 * spelling. ChannelFolder comes before ChannelSocketPath, which only joins strings and checks
 * nothing. SendChannelLine passes its own text through ParseChannelLine, so one set of rules
 * governs both directions. No state is kept between calls; functions that take a reason fill it
 * when they fail.
 */
#include "support/preview_channel.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace vek {

namespace {

/// The most digits a line number may have.
constexpr size_t kMaxLineDigits = 9;
constexpr const char* kMessageHead = "line ";

uint64_t Fnv1a64(const std::string& text) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char ch : text) {
    // The cast matters for bytes from 0x80 up: a signed char would be sign-extended and change the
    // upper 56 bits of the hash as well, giving another socket name.
    hash ^= static_cast<unsigned char>(ch);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

bool Absolute(const char* path) { return path != nullptr && path[0] == '/'; }

// A folder the user owns and no one else may enter, not a link to one.
bool PrivateFolder(const std::string& folder, std::string& reason) {
  struct stat status {};
  // lstat looks at the link itself, so a link to a folder fails the S_ISDIR test below.
  if (lstat(folder.c_str(), &status) != 0) {
    reason = folder + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(status.st_mode)) {
    reason = folder + ": not a folder";
  } else if (status.st_uid != geteuid()) {
    reason = folder + ": belongs to another user";
  } else if ((status.st_mode & 077) != 0) {
    reason = folder + ": open to other users";
  } else {
    return true;
  }
  return false;
}

bool IsLineDigits(const std::string& digits) {
  // Nine digits at most also keeps std::stol in ParseChannelLine from overflowing, since 999999999
  // fits a 32-bit long.
  if (digits.empty() || digits.size() > kMaxLineDigits || digits[0] == '0') return false;
  for (const char ch : digits) {
    if (ch < '0' || ch > '9') return false;
  }
  return true;
}

}  // namespace

std::string ChannelDescriptionPath(const std::string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return path;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
  return error ? absolute.lexically_normal().string() : resolved.string();
}

std::string ChannelFolder(const char* runtimeDir, const char* tmpDir, bool create,
                          std::string& reason) {
  std::string folder;
  if (Absolute(runtimeDir)) {
    folder = std::string(runtimeDir) + "/vek";
  } else {
    folder = std::string(Absolute(tmpDir) ? tmpDir : "/tmp") + "/vek-" +
             std::to_string(static_cast<unsigned long>(geteuid()));
  }
  // EEXIST is no failure, as an earlier run may have made the folder; whatever stands there is
  // still tested by PrivateFolder. Only the last component is made, so a missing parent ends here
  // with its reason.
  if (create && mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    reason = folder + ": " + std::strerror(errno);
    return "";
  }
  if (!PrivateFolder(folder, reason)) return "";
  return folder;
}

std::string ChannelSocketPath(const std::string& folder, const std::string& absolutePath) {
  char name[40];
  std::snprintf(name, sizeof name, "preview-%016llx.sock",
                static_cast<unsigned long long>(Fnv1a64(absolutePath)));
  return folder + "/" + name;
}

std::string FormatChannelLine(const std::string& absolutePath, long line) {
  return kMessageHead + absolutePath + " " + std::to_string(line) + "\n";
}

std::optional<ChannelLine> ParseChannelLine(const std::string& message) {
  const size_t head = std::strlen(kMessageHead);
  // The message comes without its newline, so one is added back before comparing with the limit.
  if (message.size() + 1 > kMaxChannelMessage || message.compare(0, head, kMessageHead) != 0) {
    return std::nullopt;
  }
  // The last blank ends the path, so a path may hold blanks itself: "line /a b.txt 12" gives "/a
  // b.txt" and 12. In "line /a" the last blank is at 4, before head (5), and the message is
  // refused.
  const size_t blank = message.rfind(' ');
  if (blank == std::string::npos || blank < head) return std::nullopt;
  ChannelLine parsed;
  parsed.path = message.substr(head, blank - head);
  const std::string digits = message.substr(blank + 1);
  if (parsed.path.empty() || parsed.path[0] != '/' || parsed.path.size() > kMaxChannelPath ||
      !IsLineDigits(digits)) {
    return std::nullopt;
  }
  for (const char ch : parsed.path) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x20 || byte == 0x7f) return std::nullopt;
  }
  parsed.line = std::stol(digits);
  return parsed;
}

bool ChannelSocketAddress(const std::string& socketPath, sockaddr_un& address,
                          std::string& reason) {
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  // A name as long as sun_path is refused too, because the terminating NUL must fit.
  if (socketPath.size() >= sizeof address.sun_path) {
    reason = socketPath + ": name too long for a socket";
    return false;
  }
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  return true;
}

bool SendChannelLine(const std::string& socketPath, const ChannelLine& message,
                     std::string& reason) {
  sockaddr_un address{};
  if (!ChannelSocketAddress(socketPath, address, reason)) return false;
  const std::string text = FormatChannelLine(message.path, message.line);
  if (text.size() > kMaxChannelMessage || !ParseChannelLine(text.substr(0, text.size() - 1))) {
    reason = "not a line the preview takes";
    return false;
  }
  // Non-blocking: a preview that does not read must not hold its sender.
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    reason = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  bool sent = false;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    reason = socketPath + ": " + std::strerror(errno);
  } else {
    // With MSG_NOSIGNAL a peer that has closed gives an error return; otherwise SIGPIPE would by
    // default end the sending program.
    const ssize_t written = send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    sent = written == static_cast<ssize_t>(text.size());
    if (!sent) reason = socketPath + ": " + (written < 0 ? std::strerror(errno) : "short write");
  }
  close(fd);
  return sent;
}

}  // namespace vek
