// Where the drawing of a large diagram waits for its placement: the
// PostScript writer holds a diagram's lines, the page recording its
// drawing calls, in memory up to a bounded buffer and hands every further
// full buffer to the spill, which keeps them in a temporary file until the
// diagram is closed.
//
// The file is created without a name (O_TMPFILE, or mkstemp and unlink at
// once where the file system cannot), readable by this process only, in the
// temporary folder: nothing of it is ever left behind, whatever way the
// program ends, and no other user can read or replace it.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

namespace vek {

class LineSpill {
 public:
  LineSpill() = default;
  ~LineSpill() { Close(); }
  LineSpill(const LineSpill&) = delete;
  LineSpill& operator=(const LineSpill&) = delete;

  /// Appends text, creating the file in `folder` (empty: "/tmp") on first
  /// use. False when the file cannot be created or written.
  bool Append(const std::string& text, const std::string& folder);
  /// Writes everything appended since the last copy to `out`; the next
  /// Append starts the file afresh. False when reading or writing fails.
  bool CopyTo(std::FILE* out);
  /// Hands everything appended since the last copy or rewind to `block`,
  /// in pieces of at most a few ten thousand bytes, leaving it in place;
  /// false when reading fails or `block` says stop.
  template <typename Reader>
  bool ReadBack(Reader&& block) const {
    return ReadBackBlocks(+[](void* r, const char* data, size_t size) {
      return (*static_cast<Reader*>(r))(data, size);
    }, &block);
  }
  /// Forgets what was appended; the next Append starts the file afresh.
  void Rewind() { size_ = 0; }
  bool empty() const { return size_ == 0; }
  /// The open file, or -1; it has no name, so closing it removes it.
  int descriptor() const { return fd_; }
  void Close();

 private:
  bool Create(const std::string& folder);
  bool ReadBackBlocks(bool (*block)(void*, const char*, size_t), void* reader) const;

  int fd_ = -1;
  off_t size_ = 0;
};

}  // namespace vek
