#include "screen/file_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace vek {

namespace {

constexpr uint32_t kEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE;

}  // namespace

FileWatch::FileWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FileWatch::~FileWatch() {
  if (fd_ >= 0) close(fd_);
}

void FileWatch::Clear() {
  for (const auto& [watch, names] : namesByWatch_) inotify_rm_watch(fd_, watch);
  namesByWatch_.clear();
}

void FileWatch::Watch(const std::vector<std::string>& files) {
  if (fd_ < 0) return;
  Clear();
  for (const std::string& file : files) {
    const std::filesystem::path path(file);
    std::string directory = path.parent_path().string();
    if (directory.empty()) directory = ".";
    // One watch a directory: the kernel gives the same number again.
    const int watch = inotify_add_watch(fd_, directory.c_str(), kEvents);
    if (watch >= 0) namesByWatch_[watch].insert(path.filename().string());
  }
}

bool FileWatch::Changed() {
  if (fd_ < 0) return false;
  bool changed = false;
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
        changed = true;
      }
      at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
    }
  }
  return changed;
}

}  // namespace vek
