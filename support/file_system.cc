#include "support/file_system.h"

#include "support/paths.h"

namespace vek {

bool DiskFileSystem::Find(const char* name, char* found) {
  // Each question keeps its own trace record: PathExist when only the
  // answer counts, ResolvePath when the spelling does too.
  if (found == nullptr) return PathExist(io_, name) != 0;
  return ResolvePath(io_, name, found) != 0;
}

std::FILE* DiskFileSystem::OpenForReading(const char* path) { return std::fopen(path, "r"); }

std::FILE* DiskFileSystem::OpenForWriting(const char* path) { return std::fopen(path, "w"); }

}  // namespace vek
