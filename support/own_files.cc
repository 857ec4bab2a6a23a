/*
 * Opens output files through a descriptor, where links can be refused, then hands them out as
 * stdio streams; CloseWrittenFile ends their use and reports late write errors.
 */
#include "support/own_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vek {

std::FILE* OpenWithoutFollowingLinks(const char* name, bool append, std::string& reason) {
  const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  const int fd = open(name, flags, 0666);
  if (fd < 0) {
    // O_NOFOLLOW answers a link with ELOOP, whose text would mislead.
    reason = errno == ELOOP ? "is a symbolic link" : SystemReason(errno);
    return nullptr;
  }
  std::FILE* file = fdopen(fd, append ? "a" : "w");
  if (file == nullptr) {
    reason = SystemReason(errno);
    // The reason is taken first, as close may change errno. Without a stream, nothing else would
    // release the descriptor.
    close(fd);
  }
  return file;
}

bool IsSymbolicLink(const char* name) {
  struct stat info;
  // lstat describes the link itself, where stat would describe its target; a missing name gives
  // false.
  return lstat(name, &info) == 0 && S_ISLNK(info.st_mode);
}

std::string SystemReason(int error) { return std::strerror(error); }

bool CloseWrittenFile(std::FILE* file) {
  const bool written = std::fflush(file) == 0 && std::ferror(file) == 0;
  // fclose runs even after a failed flush and may change errno, so the earlier value is kept and
  // put back.
  const int savedErrno = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written) errno = savedErrno;
  return written && closed;
}

}  // namespace vek
