/*
 * Every path handed out derives from the name that mkdtemp makes in the constructor, while the way
 * back is a descriptor opened on the starting directory. Setup, directory changes and writes abort
 * the process on failure, so no input runs in the wrong place. Deletion ignores its errors.
 */
#include "tests/fuzz/fuzz_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace vek::fuzz {

PrivateFolder::PrivateFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") +
                        "/vekfuzz_XXXXXX";
  home_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr || home_ < 0) {
    std::perror("vekfuzz: private folder");
    std::abort();
  }
  path_ = pattern;
  // A second folder made later in this process would nest inside this one.
  setenv("TMPDIR", path_.c_str(), 1);
  // What the surroundings might set must not steer the runs.
  for (const char* name : {"BATCH", "TRACEFILE", "VISUAL", "EDITOR"}) unsetenv(name);
}

void PrivateFolder::EnterFolder() const {
  if (chdir(path_.c_str()) != 0) {
    std::perror(path_.c_str());
    std::abort();
  }
}

void PrivateFolder::LeaveFolder() const {
  if (fchdir(home_) != 0) {
    std::perror("vekfuzz: back to the working directory");
    std::abort();
  }
}

PrivateFolder::~PrivateFolder() {
  if (home_ >= 0) close(home_);
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void PrivateFolder::Clear() const {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(path_, ignored)) {
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

void PrivateFolder::Write(const char* name, const void* bytes, size_t size) const {
  const std::string file = path_ + "/" + name;
  std::FILE* out = std::fopen(file.c_str(), "wb");
  // Buffered bytes may fail to reach the disk only at fclose, so its result counts too. With size
  // 0, fwrite returns 0 and an empty file remains.
  if (out == nullptr || std::fwrite(bytes, 1, size, out) != size || std::fclose(out) != 0) {
    std::perror(file.c_str());
    std::abort();
  }
}

}  // namespace vek::fuzz
