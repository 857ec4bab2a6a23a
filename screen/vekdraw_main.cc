// VekDraw: shows a diagram description file diagram by diagram in a window
// and lets the user step, skip, redraw, read help and edit the file.
//
// Besides the interpreter's own arguments it takes, before anything else
// sees the command line:
//   -headless         no window: keys come from -keys, the screen goes to PNG
//   -keys=<script>    the keys of a headless run (\n Enter, \e Esc,
//                     \b Backspace, \x an extended key, \p a snapshot)
//   -snap=<prefix>    file name prefix of the snapshots (default "vekdraw-")
//   -scale=<n>        whole enlargement of the 640 x 480 screen in the window
// Exit status 0 after the user quit, 1 when a file was not created, the
// header prompt or the number prompt was left, or no screen could be
// opened, 255 from the fatal stop.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "state/state.h"
#include "screen/backend.h"
#include "screen/screen_device.h"
#include "screen/viewer.h"
#include "support/prog_io.h"
#include "support/temporary_paths.h"

namespace {

struct ScreenOptions {
  bool headless = false;
  std::string keys;
  std::string snapshotPrefix = "vekdraw-";
  int scale = 2;
};

bool TakeValue(const char* argument, const char* option, std::string& value) {
  const size_t length = std::strlen(option);
  if (std::strncmp(argument, option, length) != 0) return false;
  value = argument + length;
  return true;
}

/// Removes the screen options from the command line; the rest is the
/// interpreter's.
std::vector<const char*> TakeScreenOptions(int argc, char** argv, ScreenOptions& options) {
  std::vector<const char*> rest;
  bool onlyNames = false;
  for (int i = 0; i < argc; ++i) {
    const char* argument = argv[i];
    std::string value;
    if (i == 0 || argument == nullptr || onlyNames) {
      rest.push_back(argument);
    } else if (std::strcmp(argument, "--") == 0) {
      // What follows are file names, for the interpreter to see as such.
      onlyNames = true;
      rest.push_back(argument);
    } else if (std::strcmp(argument, "-headless") == 0) {
      options.headless = true;
    } else if (TakeValue(argument, "-keys=", value)) {
      options.keys = value;
    } else if (TakeValue(argument, "-snap=", value)) {
      options.snapshotPrefix = value;
    } else if (TakeValue(argument, "-scale=", value)) {
      options.scale = std::atoi(value.c_str());
    } else {
      rest.push_back(argument);
    }
  }
  rest.push_back(nullptr);
  return rest;
}

// Everything up to the viewer's own run; memory that runs out here is the
// fatal stop as well.
int StartAndRun(int argc, char** argv) {
  ScreenOptions options;
  std::vector<const char*> args = TakeScreenOptions(argc, argv, options);
  const int argCount = static_cast<int>(args.size()) - 1;

  std::string reason;
  std::unique_ptr<vek::ScreenBackend> backend =
      options.headless ? vek::MakeHeadlessBackend(options.keys, options.snapshotPrefix)
                       : vek::MakeWindowBackend(options.scale, reason);
  if (!backend) {
    std::printf("Driver=%d   Mode=%d      %s\n", 0, 0, reason.c_str());
    return 1;
  }

  auto c = std::make_unique<vek::Context>();
  auto screen = std::make_unique<vek::ScreenDevice>(*c, std::move(backend));
  return vek::RunVekDrawToTheEnd(*c, *screen, argCount, args.data());
}

}  // namespace

int main(int argc, char** argv) {
  vek::CleanUpTemporaryPathsOnSignals();
  try {
    return StartAndRun(argc, argv);
  } catch (const std::bad_alloc&) {
    return vek::StopForLackOfMemory(stdout, "VekDraw");
  }
}
