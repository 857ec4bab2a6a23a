/*
 * Parks text in a temporary file without a name until CopyTo plays it back into a stdio stream.
 * Append creates the file on first use, CopyTo empties it but keeps it open for more text, and
 * Close gives it up. size_ is both the text's length and the next write position; reads and writes
 * pass their own offsets, so the descriptor's file position plays no part.
 */
#include "postscript/line_spill.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
  // mkostemp overwrites the X's in place, so it needs a writable, zero-terminated copy.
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
    // A write may take just part of the text; done and size_ advance together, so the next round
    // continues where it stopped.
    const ssize_t written = pwrite(fd_, text.data() + done, text.size() - done, size_);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<size_t>(written);
    size_ += written;
  }
  return true;
}

bool LineSpill::CopyTo(std::FILE* out) {
  // Also covers a spill that was never opened, where fd_ is still negative.
  if (size_ == 0) return true;
  std::vector<char> block(kCopyBlockSize);
  off_t at = 0;
  while (at < size_) {
    const ssize_t got = pread(fd_, block.data(), block.size(), at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    if (std::fwrite(block.data(), 1, static_cast<size_t>(got), out) != static_cast<size_t>(got)) {
      return false;
    }
    at += got;
  }
  size_ = 0;
  return ftruncate(fd_, 0) == 0;
}

void LineSpill::Close() {
  // The file has no name left, so closing it also frees its disk space.
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  size_ = 0;
}

}  // namespace vek
