// The private folder that a fuzz target works in: made once per process
// under $TMPDIR, the $TMPDIR of the programs (so macro files land in it)
// and, for the time of one run, the working directory (so trace and dump
// files do too); emptied before each input and removed at the end.
#pragma once

#include <cstddef>
#include <string>

namespace vek::fuzz {

class PrivateFolder {
 public:
  PrivateFolder();
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  const std::string& path() const { return path_; }
  /// Removes everything in the folder.
  void Clear() const;
  /// Writes the bytes to path()/name.
  void Write(const char* name, const void* bytes, size_t size) const;
  /// Runs `run` with the folder as working directory; the fuzzer's own
  /// directory (where it keeps the corpus) is restored afterwards.
  template <typename Run>
  int InFolder(Run run) const {
    EnterFolder();
    const int status = run();
    LeaveFolder();
    return status;
  }

 private:
  void EnterFolder() const;
  void LeaveFolder() const;

  std::string path_;
  int home_ = -1;
};

}  // namespace vek::fuzz
