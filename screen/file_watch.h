// Tells when files were saved, through the kernel's file watch (inotify).
// The directories are watched, not the files: an editor that saves by
// writing a new file and renaming it over the old one replaces the file a
// watch would hold, while its directory stays.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace vek {

class FileWatch {
 public:
  FileWatch();
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  /// Watches these files from now on, in place of the earlier ones.
  void Watch(const std::vector<std::string>& files);
  /// True when one of the files was written, created, renamed into place or
  /// removed since the last call. Does not block.
  bool Changed();
  /// False when the kernel gave no watch; Changed() is then always false.
  bool active() const { return fd_ >= 0; }

 private:
  void Clear();

  int fd_ = -1;
  std::map<int, std::set<std::string>> namesByWatch_;
};

}  // namespace vek
