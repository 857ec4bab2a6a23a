/*
 * Sends cursor lines to a running preview over its socket and starts previews as child processes.
 * The last line delivered is remembered to skip repeats, and forgotten when a new preview starts.
 * The ids of started children are kept until a later start or the destructor finds them ended;
 * neither waits for one still running.
 */
#include "lsp/preview_link.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "support/preview_channel.h"

extern char** environ;

namespace vek::lsp {

PreviewLink::PreviewLink(std::string vekdraw, Environment environment)
    : vekdraw_(std::move(vekdraw)), environment_(std::move(environment)) {
  if (!environment_) environment_ = [](const char* name) { return std::getenv(name); };
}

PreviewLink::~PreviewLink() { ReapEnded(); }

bool PreviewLink::TellLine(const std::string& path, long line) {
  const std::string absolute = ChannelDescriptionPath(path);
  if (absolute == lastPath_ && line == lastLine_) return true;
  std::string reason;
  const std::string folder =
      ChannelFolder(environment_("XDG_RUNTIME_DIR"), environment_("TMPDIR"), false, reason);
  if (folder.empty()) return false;
  if (!SendChannelLine(ChannelSocketPath(folder, absolute), ChannelLine{absolute, line}, reason)) {
    return false;
  }
  // Remembered only after the send succeeded, so a line that found no listener is tried again on
  // the next call.
  lastPath_ = absolute;
  lastLine_ = line;
  return true;
}

std::vector<std::string> PreviewLink::PreviewCommand(const std::string& path, long line) const {
  std::vector<std::string> words{vekdraw_, "-preview"};
  if (line > 0) words.push_back("-line=" + std::to_string(line));
  // The name may begin with "-": after "--" it is a file name.
  words.push_back("--");
  words.push_back(path);
  return words;
}

bool PreviewLink::OpenPreview(const std::string& path, long line, std::string& reason) {
  ReapEnded();
  const std::vector<std::string> words = PreviewCommand(path, line);
  std::vector<char*> argv;
  // The pointers borrow from `words`, which must stay unchanged until the spawn has returned.
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  // Standard input and output are the protocol's: the preview reads
  // nothing and writes its console to the server's standard error.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
  // The server ignores SIGPIPE; the preview gets the default back.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t child = 0;
  const int error = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    reason = "cannot start " + vekdraw_ + ": " + std::strerror(error);
    return false;
  }
  started_.push_back(child);
  // The new preview takes the cursor's lines from its start on.
  lastPath_.clear();
  lastLine_ = 0;
  return true;
}

// waitpid with WNOHANG gives 0 for a child still running, which stays listed. ECHILD means the
// process is no longer ours to collect, so its id is dropped too.
void PreviewLink::ReapEnded() {
  for (size_t i = 0; i < started_.size();) {
    int status = 0;
    const pid_t ended = waitpid(started_[i], &status, WNOHANG);
    if (ended == started_[i] || (ended < 0 && errno == ECHILD)) {
      started_.erase(started_.begin() + static_cast<long>(i));
    } else {
      // Only a kept entry moves the index on: erasing puts the next one at `i`.
      ++i;
    }
  }
}

}  // namespace vek::lsp
