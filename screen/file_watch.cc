#include "screen/file_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace vek {

namespace {

constexpr uint32_t kWholeEvents = IN_CLOSE_WRITE | IN_MOVED_TO;
constexpr uint32_t kEvents =
    kWholeEvents | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF;
/// The watched folder itself went away (removed, renamed): the kernel
/// drops a removed one's watch (IN_IGNORED) and keeps a renamed one's.
constexpr uint32_t kFolderGone = IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF;
/// As the kernel's own limit on the links of one path.
constexpr int kMaxLinks = 40;
/// Folders climbed at most to find one that exists.
constexpr int kMaxDepth = 64;

namespace fs = std::filesystem;

/// A folder to watch and the name in it that matters.
struct WatchedName {
  std::string folder;
  std::string name;
};

fs::path FolderOf(const fs::path& file) {
  return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// The folder of `file` when it exists, else the nearest folder above it
// that does, with the name in it of the first folder missing on the way.
WatchedName NearestExisting(const fs::path& file) {
  fs::path folder = FolderOf(file);
  std::string name = file.filename().string();
  std::error_code error;
  for (int up = 0; up < kMaxDepth && !fs::is_directory(folder, error); ++up) {
    name = folder.filename().string();
    folder = FolderOf(folder);
  }
  return {folder.string(), name};
}

// The names a file stands under: its own, and for a link each target of
// the chain, relative targets read from the link's folder.
std::vector<WatchedName> NamesOf(const std::string& file) {
  std::vector<WatchedName> names;
  fs::path path(file);
  for (int link = 0; link <= kMaxLinks; ++link) {
    names.push_back(NearestExisting(path));
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(path, error))) break;
    const fs::path target = fs::read_symlink(path, error);
    if (error) break;
    path = target.is_absolute() ? target : FolderOf(path) / target;
  }
  return names;
}

}  // namespace

FileWatch::FileWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FileWatch::~FileWatch() {
  if (fd_ >= 0) close(fd_);
}

void FileWatch::Watch(const std::vector<std::string>& files) {
  if (fd_ < 0) return;
  ReadEvents();  // under the names watched so far
  files_ = files;
  WatchFolders();
}

void FileWatch::WatchFolders() {
  std::map<int, std::set<std::string>> namesByWatch;
  for (const std::string& file : files_) {
    for (const WatchedName& watched : NamesOf(file)) {
      // A folder watched already (under any spelling) keeps its number.
      const int watch = inotify_add_watch(fd_, watched.folder.c_str(), kEvents);
      if (watch >= 0) namesByWatch[watch].insert(watched.name);
    }
  }
  for (const auto& [watch, names] : namesByWatch_) {
    if (namesByWatch.count(watch) == 0) inotify_rm_watch(fd_, watch);
  }
  namesByWatch_ = std::move(namesByWatch);
}

void FileWatch::ReadEvents() {
  if (fd_ < 0) return;
  alignas(inotify_event) char buffer[4096];
  bool lookAgain = false;
  for (;;) {
    const ssize_t length = read(fd_, buffer, sizeof buffer);
    if (length <= 0) break;
    for (ssize_t at = 0; at < length;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      const char* name = buffer + at + sizeof(inotify_event);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
      const auto found = namesByWatch_.find(event.wd);
      if (found == namesByWatch_.end()) continue;
      if ((event.mask & kFolderGone) != 0) {
        // The folder itself went away: watch for it in the one above.
        lookAgain = true;
        changed_ = true;
        continue;
      }
      if (event.len == 0 || found->second.count(name) == 0) continue;
      changed_ = true;
      lookAgain = true;
      if ((event.mask & kWholeEvents) != 0 || (event.mask & IN_ISDIR) != 0) {
        // A folder is not written: nothing is under way in it.
        underWay_.erase({event.wd, name});
      } else {
        underWay_.insert({event.wd, name});
      }
    }
  }
  if (lookAgain) WatchFolders();
}

FileChange FileWatch::Changes() {
  ReadEvents();
  if (!changed_) return FileChange::kNone;
  if (!underWay_.empty()) return FileChange::kUnderWay;
  changed_ = false;
  return FileChange::kSaved;
}

void FileWatch::Forget() {
  ReadEvents();
  underWay_.clear();
  changed_ = false;
}

bool FileWatch::WaitEvent(int milliseconds) const {
  if (fd_ < 0) return false;
  pollfd watch{fd_, POLLIN, 0};
  return poll(&watch, 1, milliseconds) > 0;
}

}  // namespace vek
