/*
 * Runs a program as a child process to get its wall time, and picks the middle of a set of such
 * figures. A failed run is -1, which sorts before any real time.
 */
#include "bench/bench_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

extern char** environ;

namespace vek::bench {

double TimeProgram(const std::vector<std::string>& words, const std::string& directory) {
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // The child inherits the working directory, so the whole process moves to `directory` until the
  // wait is over; relative names in `words` resolve there.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(directory);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  int status = -1;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  if (spawned == 0) waitpid(child, &status, 0);
  const auto end = std::chrono::steady_clock::now();
  std::filesystem::current_path(previous);
  posix_spawn_file_actions_destroy(&actions);
  // Death by a signal counts as failure, like a nonzero exit code.
  if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(end - start).count();
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // Four values give index 2, the third smallest.
  return values[values.size() / 2];
}

}  // namespace vek::bench
