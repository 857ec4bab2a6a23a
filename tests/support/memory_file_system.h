// A file system in memory for the seam of includes and macros (as ninja's
// VirtualFileSystem is for its DiskInterface): files are served from a map,
// what is written lands in it, and writing can be made to fail.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support/file_system.h"

namespace vek::testing {

class MemoryFileSystem : public FileSystem {
 public:
  /// Found under its exact name only; no letter-case lookup.
  bool Find(const char* name, char* found) override;
  /// A stream over the stored text; null (ENOENT) for a file it does not
  /// hold. The text must not change while the stream is open.
  std::FILE* OpenForReading(const char* path) override;
  /// Empties the file and appends to it what the stream writes; null
  /// (EACCES) when refuseWriting.
  std::FILE* OpenForWriting(const char* path) override;

  /// Name -> contents.
  std::map<std::string, std::string> files;
  /// One line per open: "r NAME" or "w NAME", in order.
  std::vector<std::string> opens;
  /// Every open for writing fails.
  bool refuseWriting = false;
  /// Streams opened for writing fail every write that reaches them, as on
  /// a disk that is full: what fits the stream's buffer fails at the close.
  bool full = false;
};

}  // namespace vek::testing
