#include "page/line_spill.h"

#include <fcntl.h>
// The WebAssembly build's C library has no sendfile: the lines are copied
// block by block there.
#if __has_include(<sys/sendfile.h>)
#include <sys/sendfile.h>
#define VEK_HAVE_SENDFILE 1
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace vek {

namespace {

constexpr const char* kDefaultFolder = "/tmp";
/// The spill is read back in blocks of this size.
constexpr size_t kCopyBlockSize = 1 << 16;

}  // namespace

bool LineSpill::Create(const std::string& folder) {
  const std::string dir = folder.empty() ? kDefaultFolder : folder;
#ifdef O_TMPFILE
  fd_ = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd_ >= 0) return true;
#endif
  // File systems without unnamed files: a private name, removed at once.
  std::string pattern = dir + "/vektops-lines-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  fd_ = mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) return false;
  unlink(name.data());
  return true;
}

bool LineSpill::Append(const std::string& text, const std::string& folder) {
  if (fd_ < 0 && !Create(folder)) return false;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = pwrite(fd_, text.data() + done, text.size() - done, size_);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<size_t>(written);
    size_ += written;
  }
  return true;
}

bool LineSpill::CopyTo(std::FILE* out) {
  if (size_ == 0) return true;
  off_t at = 0;
  // The kernel copies from file to file without the lines passing through
  // this process; the stream's own buffer goes first, so that the order
  // stays. Where it cannot (a stream without a descriptor, say), the lines
  // are read back and written block by block from where it stopped.
#ifdef VEK_HAVE_SENDFILE
  const int to = std::fflush(out) == 0 ? fileno(out) : -1;
  while (to >= 0 && at < size_) {
    const ssize_t sent = sendfile(to, fd_, &at, static_cast<size_t>(size_ - at));
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) break;
  }
#endif
  std::vector<char> block(at < size_ ? kCopyBlockSize : 0);
  while (at < size_) {
    const size_t wanted = std::min(block.size(), static_cast<size_t>(size_ - at));
    const ssize_t got = pread(fd_, block.data(), wanted, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    if (std::fwrite(block.data(), 1, static_cast<size_t>(got), out) != static_cast<size_t>(got)) {
      return false;
    }
    at += got;
  }
  // The next diagram writes over these bytes from the start: the file is
  // not cut back, as giving its blocks back and taking them again costs
  // more than the copy. It keeps the size of the largest spill until closed.
  size_ = 0;
  return true;
}

bool LineSpill::ReadBackBlocks(bool (*block)(void*, const char*, size_t), void* reader) const {
  std::vector<char> buffer(std::min<size_t>(kCopyBlockSize, static_cast<size_t>(size_)));
  off_t at = 0;
  while (at < size_) {
    const size_t wanted = std::min(buffer.size(), static_cast<size_t>(size_ - at));
    const ssize_t got = pread(fd_, buffer.data(), wanted, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    if (!block(reader, buffer.data(), static_cast<size_t>(got))) return false;
    at += got;
  }
  return true;
}

void LineSpill::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  size_ = 0;
}

}  // namespace vek
