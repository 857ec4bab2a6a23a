// Tells when files were saved, through the kernel's file watch (inotify).
// The directories are watched, not the files: an editor that saves by
// writing a new file and renaming it over the old one replaces the file a
// watch would hold, while its directory stays. A file that is a symbolic
// link is watched in the link's folder and in its target's (each link of a
// chain), and a folder that does not exist (removed, renamed, not made yet)
// is watched for in the nearest folder above it that does; after every
// event on one of these names the links and folders are looked at again,
// so that the watch follows the file wherever it goes and comes back.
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
  /// Created, removed or renamed away and not yet closed after writing: an
  /// editor that saves by removing the file and writing it anew is still
  /// at work.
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
  /// The descriptor that becomes readable when an event is queued (-1
  /// without a watch), for a wait on several sources at once.
  int descriptor() const { return fd_; }
  /// The files watched now, as given to Watch.
  const std::vector<std::string>& files() const { return files_; }
  /// How many folders are watched now (for tests).
  size_t folderCount() const { return namesByWatch_.size(); }

 private:
  /// Reads the events the kernel has queued; looks at links and folders
  /// again when one of them concerned a watched name.
  void ReadEvents();
  /// Watches the folders that the files, their links' targets and the
  /// nearest existing folders above missing ones stand in.
  void WatchFolders();

  int fd_ = -1;
  std::vector<std::string> files_;
  std::map<int, std::set<std::string>> namesByWatch_;
  /// Files (watch, name) created or removed and not written since.
  std::set<std::pair<int, std::string>> underWay_;
  bool changed_ = false;
};

}  // namespace vek
