#include "screen/file_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <utility>

namespace vek {

namespace {

constexpr uint32_t kWholeEvents = IN_CLOSE_WRITE | IN_MOVED_TO;
constexpr uint32_t kEvents = kWholeEvents | IN_CREATE | IN_DELETE;

}  // namespace

FileWatch::FileWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FileWatch::~FileWatch() {
  if (fd_ >= 0) close(fd_);
}

void FileWatch::Watch(const std::vector<std::string>& files) {
  if (fd_ < 0) return;
  ReadEvents();  // under the names watched so far
  std::map<int, std::set<std::string>> namesByWatch;
  for (const std::string& file : files) {
    const std::filesystem::path path(file);
    std::string directory = path.parent_path().string();
    if (directory.empty()) directory = ".";
    // A folder watched already (under any spelling) keeps its number.
    const int watch = inotify_add_watch(fd_, directory.c_str(), kEvents);
    if (watch >= 0) namesByWatch[watch].insert(path.filename().string());
  }
  for (const auto& [watch, names] : namesByWatch_) {
    if (namesByWatch.count(watch) == 0) inotify_rm_watch(fd_, watch);
  }
  namesByWatch_ = std::move(namesByWatch);
}

void FileWatch::ReadEvents() {
  if (fd_ < 0) return;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t length = read(fd_, buffer, sizeof buffer);
    if (length <= 0) break;
    for (ssize_t at = 0; at < length;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      const char* name = buffer + at + sizeof(inotify_event);
      const auto found = namesByWatch_.find(event.wd);
      if (found != namesByWatch_.end() && event.len > 0 && found->second.count(name) != 0) {
        changed_ = true;
        if ((event.mask & kWholeEvents) != 0) {
          underWay_.erase({event.wd, name});
        } else {
          underWay_.insert({event.wd, name});
        }
      }
      at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
    }
  }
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
