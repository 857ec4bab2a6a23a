// Runs one of the built programs as a user would: in a folder of its own,
// with an argument vector (no shell), standard output and standard error
// kept apart, and an environment fenced off from the user's settings.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace vek::testing {

struct ProgramRun {
  /// Exit status; -1 when the program did not end normally.
  int status = -1;
  std::string out;
  std::string err;
};

/// Runs `program` with `args` in `folder`, `input` on its standard input.
/// BATCH, TRACEFILE, DISPLAY, WAYLAND_DISPLAY, VISUAL and EDITOR are
/// removed first, then `env` is set. A program that waits for ever is ended
/// after a minute and fails its test instead of hanging it.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& folder,
                      const std::map<std::string, std::string>& env = {},
                      const std::string& input = "");

/// The programs of this build; "" for one that is not built.
#ifdef VEKTOPS_PATH
inline constexpr const char* kVekToPs = VEKTOPS_PATH;
#else
inline constexpr const char* kVekToPs = "";
#endif
#ifdef VEKDRAW_PATH
inline constexpr const char* kVekDraw = VEKDRAW_PATH;
#else
inline constexpr const char* kVekDraw = "";
#endif

}  // namespace vek::testing
