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
#include "support/info_switches.h"
#include "support/prog_io.h"
#include "support/temporary_paths.h"

namespace {

constexpr const char* kHelpHead =
    "Usage: vekdraw [SWITCH]... FILE\n"
    "Show the origami diagram description FILE (or FILE.vek) diagram by diagram\n"
    "in a window; offer to create FILE when it does not exist.\n"
    "\n"
    "Switches (letter case of the keywords does not matter):\n"
    "  -lang=L, -language=L  captions of language L; the key LANGISL is set (default E)\n"
    "  -def=KEY, -define=KEY make KEY true for ?IFDEF (several keys: separate by blanks)\n"
    "  -fast                 draw on without stopping after each diagram\n"
    "  -A4, -A5              paper size of the page layout (default A4)\n"
    "  -color=N              colour printing (as vektops; no effect on the screen)\n"
    "  -dumpatend            write the state dump vekdraw_.dmp at the end\n"
    "  -headless             no window: keys from -keys, screens to PNG files\n"
    "  -keys=SCRIPT          keys of a headless run (\\n Enter, \\e Esc, \\b Backspace,\n"
    "                        \\x an extended key, \\p a snapshot)\n"
    "  -snap=PREFIX          snapshot files PREFIXN.png (default vekdraw-)\n"
    "  -scale=N              whole enlargement of the 640 x 480 screen (default 2)\n"
    "  -testmode             start in test mode (key T switches it)\n";

// After the switches both programs share.
constexpr const char* kHelpTail =
    "\n"
    "Keys while drawing: Enter or Space next step, F fast, N stop after each\n"
    "diagram, S skip to a diagram, R redraw, E edit, M mark points, D dump,\n"
    "H or ? help, T test mode, Q or Esc quit. After the run: Q quit, R repeat,\n"
    "E edit, S show pages, H help, D dump.\n"
    "Pages (S): any key shows the next page, then the menu returns.\n"
    "\n"
    "Exit status: 0 after the user quit; 1 the file was not created, the header\n"
    "or number prompt was left, or no screen could be opened; 255 a fatal stop.\n"
    "\n"
    "Environment: VISUAL, EDITOR (editor when no vekedit is found), TRACEFILE,\n"
    "BATCH=yes, TMPDIR (macro files), DISPLAY (the X server of the window).\n"
    "\n"
    "See vekdraw(1) and the language reference vek(5).\n";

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
  if (auto status = vek::AnswerInfoRequest(argc, argv, "vekdraw", kHelpHead, kHelpTail)) return *status;
  vek::CleanUpTemporaryPathsOnSignals();
  try {
    return StartAndRun(argc, argv);
  } catch (const std::bad_alloc&) {
    return vek::StopForLackOfMemory(stdout, "VekDraw");
  }
}
