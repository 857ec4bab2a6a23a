// VekDraw: shows a diagram description file diagram by diagram in a window
// and lets the user step, skip, redraw, read help and edit the file.
//
// Besides the interpreter's own arguments it takes, before anything else
// sees the command line:
//   -headless         no window: keys come from -keys, the screen goes to PNG
//   -keys=<script>    the keys of a headless run (\n Enter, \e Esc,
//                     \b Backspace, \x an extended key, \p a snapshot,
//                     \w a wait for a save in the preview)
//   -snap=<prefix>    file name prefix of the snapshots (default "vekdraw-")
//   -scale=<n>        whole enlargement of the 640 x 480 screen in the window,
//                     1 to 8, refused when it does not fit the display
//                     (default: as large as the display allows)
//   -preview          start in the page preview instead of the step view
//   -line=<n>         the preview shows first the page of line n's diagram
//   -size=<w>x<h>     the headless preview's picture (default 1280x960), each
//                     side 1 to 16384
//   --help, --version answered at once, before anything else
// No window opens before the arguments were read and the file was found.
// Exit status 0 after the user quit, 1 when a file was not created, the
// header prompt or the number prompt was left, no screen could be opened,
// a switch's value was refused, or a headless preview was left with errors
// in the description, 255 from the fatal stop.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "state/state.h"
#include "screen/backend.h"
#include "screen/preview_session.h"
#include "screen/screen_device.h"
#include "screen/viewer.h"
#include "screen/window_fit.h"
#include "support/info_switches.h"
#include "support/prog_io.h"
#include "support/temporary_paths.h"

namespace {

struct ScreenOptions {
  bool headless = false;
  std::string keys;
  std::string snapshotPrefix = "vekdraw-";
  int scale = 0;  // fit the display
  bool preview = false;
  int previewWidth = 1280;
  int previewHeight = 960;
  long startLine = 0;  // none
  bool lineRefused = false;  // -line= was given something else than a line number
  std::string refusedLine;
};

constexpr int kMaxPictureSide = 16384;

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
    "                        \\x an extended key, \\p a snapshot, \\w in the preview\n"
    "                        a wait of up to 5 s for a save)\n"
    "  -snap=PREFIX          snapshot files PREFIXN.png (default vekdraw-)\n"
    "  -size=WxH             the headless page preview's picture (default 1280x960;\n"
    "                        each side 1 to 16384)\n"
    "  -scale=N              whole enlargement (1 to 8) of the 640 x 480 screen in the\n"
    "                        window; refused when it does not fit the display\n"
    "                        (default: as large as the display allows)\n"
    "  -preview              start in the page preview (key P switches views)\n"
    "  -line=N               the preview shows the page of line N's diagram, outlined\n"
    "  -testmode             start in test mode (key T switches it)\n";

// After the switches both programs share.
constexpr const char* kHelpTail =
    "\n"
    "Keys while drawing: Enter or Space next step, F fast, N stop after each\n"
    "diagram, S skip to a diagram, R redraw, E edit, M mark points, D dump,\n"
    "H or ? help, T test mode, Q or Esc quit. After the run: Q quit, R repeat,\n"
    "E edit, S show pages, H help, D dump.\n"
    "Pages (S): any key shows the next page, then the menu returns.\n"
    "P: the page preview. There Space, PgDn, Right next page; Backspace, PgUp,\n"
    "Left previous; Home, End; + - 0 zoom and fit; the wheel zooms, dragging\n"
    "pans; a click on a diagram edits its N line; D the diagram alone (Space,\n"
    "Backspace, Home, End step diagrams, D or Esc back); E starts the editor at\n"
    "the first error and goes on; H, ? or F1 help; P back; Q or Esc quit. It\n"
    "converts the file again whenever it or a file it includes is saved, and shows\n"
    "the line an editor sends it. The title shows the page and the zoom.\n"
    "\n"
    "Exit status: 0 after the user quit; 1 the file was not created, the header\n"
    "or number prompt was left, no screen could be opened, a switch's value was\n"
    "refused, or a headless preview ended with errors in the file; 255 a fatal stop.\n"
    "\n"
    "Environment: VISUAL, EDITOR (editor when no vekedit is found), VEK_TERMINAL\n"
    "(the preview runs the editor in this terminal, e.g. \"xterm -e\"), TRACEFILE,\n"
    "BATCH=yes, TMPDIR (macro files), DISPLAY (the X server of the window).\n"
    "\n"
    "See vekdraw(1) and the language reference vek(5).\n";

bool TakeValue(const char* argument, const char* option, std::string& value) {
  const size_t length = std::strlen(option);
  if (std::strncmp(argument, option, length) != 0) return false;
  value = argument + length;
  return true;
}

/// A whole number from `low` to `high`, all of `text`; false otherwise.
bool ReadWholeNumber(const std::string& text, int low, int high, int& number) {
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  number = std::atoi(text.c_str());
  return number >= low && number <= high;
}

/// "800x600"; false for a size that does not read so or is too large.
bool TakeSize(const std::string& value, ScreenOptions& options) {
  const size_t by = value.find_first_of("xX");
  if (by == std::string::npos) return false;
  int width = 0;
  int height = 0;
  if (!ReadWholeNumber(value.substr(0, by), 1, kMaxPictureSide, width) ||
      !ReadWholeNumber(value.substr(by + 1), 1, kMaxPictureSide, height)) {
    return false;
  }
  options.previewWidth = width;
  options.previewHeight = height;
  return true;
}

/// A switch's value that cannot be taken: the message, and false.
bool Refuse(const char* argument, const std::string& why) {
  std::fprintf(stderr, "vekdraw: %s: %s\n", argument, why.c_str());
  return false;
}

/// "42": a line number from 1 to 999999999, digits only.
void TakeLine(const std::string& value, ScreenOptions& options) {
  const bool digits = !value.empty() && value.size() <= 9 && value[0] != '0' &&
                      value.find_first_not_of("0123456789") == std::string::npos;
  if (digits) {
    options.startLine = std::stol(value);
  } else {
    options.lineRefused = true;
    options.refusedLine = value;
  }
}

/// The interpreter's switches that a conversion shares (keywords such as
/// -A5 or -lang=D); the run switches of the viewer itself stay behind.
std::vector<std::string> ConversionSwitches(const std::vector<const char*>& args) {
  std::vector<std::string> switches;
  for (size_t i = 1; i < args.size(); ++i) {
    const char* argument = args[i];
    if (argument == nullptr || argument[0] != '-') continue;
    const std::string text = argument;
    if (text.rfind("-trace", 0) == 0 || text == "-testmode" || text == "-batch" ||
        text == "-checkstrings") {
      continue;
    }
    switches.push_back(text);
  }
  return switches;
}

/// Removes the screen options from the command line; the rest is the
/// interpreter's. `valid` is false after a value that cannot be taken (its
/// message on standard error).
std::vector<const char*> TakeScreenOptions(int argc, char** argv, ScreenOptions& options,
                                           bool& valid) {
  std::vector<const char*> rest;
  valid = true;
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
      if (!ReadWholeNumber(value, 1, vek::kMaxWindowScale, options.scale)) {
        valid = Refuse(argument, "the enlargement is a whole number from 1 to " +
                                     std::to_string(vek::kMaxWindowScale));
      }
    } else if (std::strcmp(argument, "-preview") == 0) {
      options.preview = true;
    } else if (TakeValue(argument, "-size=", value)) {
      if (!TakeSize(value, options)) {
        valid = Refuse(argument, "the picture's size is WIDTHxHEIGHT in pixels, each from 1 to " +
                                     std::to_string(kMaxPictureSide));
      }
    } else if (TakeValue(argument, "-line=", value)) {
      TakeLine(value, options);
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
  bool valid = true;
  std::vector<const char*> args = TakeScreenOptions(argc, argv, options, valid);
  if (!valid) return 1;
  const int argCount = static_cast<int>(args.size()) - 1;
  if (options.lineRefused) {
    std::fprintf(stderr, "vekdraw: -line=%s: not a line number (1 to 999999999)\n",
                 options.refusedLine.c_str());
    return 1;
  }

  std::string reason;
  std::unique_ptr<vek::ScreenBackend> backend =
      options.headless ? vek::MakeHeadlessBackend(options.keys, options.snapshotPrefix,
                                                  options.previewWidth, options.previewHeight)
                       : vek::MakeWindowBackend(options.scale, "VekDraw", reason);
  if (!backend) {
    std::printf("Driver=%d   Mode=%d      %s\n", 0, 0, reason.c_str());
    return 1;
  }

  auto c = std::make_unique<vek::Context>();
  auto screen = std::make_unique<vek::ScreenDevice>(*c, std::move(backend));
  screen->viewer().startInPreview = options.preview;
  vek::InstallPagePreview(*c, *screen, ConversionSwitches(args), options.startLine);
  const int status = vek::RunVekDrawToTheEnd(*c, *screen, argCount, args.data());
  // As vektops -strict: a script that checks a description sees its errors.
  if (status == 0 && options.headless && screen->viewer().previewHadErrors) return 1;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (auto status = vek::AnswerInfoRequest(argc, argv, "vekdraw", kHelpHead, kHelpTail)) {
    return *status;
  }
  vek::CleanUpTemporaryPathsOnSignals();
  try {
    return StartAndRun(argc, argv);
  } catch (const std::bad_alloc&) {
    return vek::StopForLackOfMemory(stdout, "VekDraw");
  }
}
