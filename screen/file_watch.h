// Tells when files were saved, through the kernel's file watch (inotify).
// The directories are watched, not the files: an editor that saves by
// writing a new file and renaming it over the old one replaces the file a
// watch would hold, while its directory stays.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vek {

/// What the files' events since the last look say.
enum class FileChange {
  kNone,
  /// Written and closed, or renamed into place: the file is whole.
  kSaved,
  /// Created or removed and not yet closed after writing: an editor that
  /// saves by removing the file and writing it anew is still at work.
  kUnderWay,
};

class FileWatch {
 public:
  FileWatch();
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  /// Watches these files from now on, in place of the earlier ones. Events
  /// of folders watched before and after are kept: a save during a
  /// conversion is seen after it.
  void Watch(const std::vector<std::string>& files);
  /// What happened to the files since the last kSaved or Forget(). Does
  /// not block.
  FileChange Changes();
  /// The files are read as they are now: what happened so far is done with.
  void Forget();
  /// Waits up to `milliseconds` for the kernel to report an event in the
  /// watched folders; true when one came.
  bool WaitEvent(int milliseconds) const;
  /// False when the kernel gave no watch; Changes() is then always kNone.
  bool active() const { return fd_ >= 0; }

 private:
  /// Reads the events the kernel has queued.
  void ReadEvents();

  int fd_ = -1;
  std::map<int, std::set<std::string>> namesByWatch_;
  /// Files (watch, name) created or removed and not written since.
  std::set<std::pair<int, std::string>> underWay_;
  bool changed_ = false;
};

}  // namespace vek
