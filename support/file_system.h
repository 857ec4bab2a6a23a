// The files that includes and macros find, read and write (module
// TzProgIo). The interpreter reaches them only through this interface, so
// that a test can serve them from memory and see what is written; the
// programs use the disk.
#pragma once

#include <cstdio>

namespace vek {

class ProgIo;

/// Finding and opening the files of includes and macros. A stream it
/// returns belongs to the caller, who closes it with std::fclose.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  /// Whether `name` opens for reading as a regular file, under its own
  /// spelling or one that differs only in letter case. `found` (capacity
  /// 255) receives the spelling that opens, the name as given when none
  /// does; null when only the answer is wanted.
  virtual bool Find(const char* name, char* found) = 0;
  /// `path` opened for reading; null when it cannot be, errno telling why.
  virtual std::FILE* OpenForReading(const char* path) = 0;
  /// `path` created or emptied and opened for writing; null when it cannot
  /// be, errno telling why.
  virtual std::FILE* OpenForWriting(const char* path) = 0;
};

/// The disk: the lookup of ResolvePath (traced through `io`) and std::fopen.
class DiskFileSystem : public FileSystem {
 public:
  explicit DiskFileSystem(ProgIo& io) : io_(io) {}

  bool Find(const char* name, char* found) override;
  std::FILE* OpenForReading(const char* path) override;
  std::FILE* OpenForWriting(const char* path) override;

 private:
  ProgIo& io_;
};

}  // namespace vek
