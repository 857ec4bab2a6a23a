// End-to-end runs of the vekdraw program without a window: the keys come
// from a script (-keys), the screen is written to PNG files where the script
// says \p, and the console questions read the program's standard input.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "export/rendered_document.h"
#include "screen/page_preview.h"
#include "state/state.h"
#include "tests/support/interpreter_fixture.h"
#include "tests/support/program_run.h"

namespace {

using vek::testing::ReadWholeFile;
using vek::testing::TempDir;

using vek::testing::kVekDraw;

// Four diagrams, each a black square two units wide at x = 4 (k - 1); a
// description unit is 24 pixels and the margin one unit across and half a
// unit up, so square k is centred on pixel (48 + 96 (k - 1), 443).
const char* const kHeader =
    "VekFile\nLevel=3\nModel=* Squares\nAuthor=Tester\nDate=19990331\nEndOfHeader\n";
const char* const kSquares =
    "N 1\nFS\nR 0 0 2 2\nFB\n"
    "N 2\nFS\nR 4 0 6 2\nFB\n"
    "N 3\nFS\nR 8 0 10 2\nFB\n"
    "N 4\nFS\nR 12 0 14 2\nFB\n";
// "N 3" is line 9 of kSquares, line 15 of the file.
constexpr int kLineOfN3 = 15;

struct ViewerRun {
  int status = -1;
  std::string console;  // standard output, then standard error
  std::string errors;   // standard error alone
};

// Runs vekdraw with the arguments in dir, the console input and extra
// environment variables; the environment is otherwise fenced off from
// BATCH, TRACEFILE, the user's editor and every display. Both output
// streams make the console.
ViewerRun RunVekDraw(const TempDir& dir, const std::vector<std::string>& args,
                     const std::string& input = "",
                     const std::map<std::string, std::string>& env = {}) {
  // Empty is unset for the viewer; SDL's own choices stay out too.
  std::map<std::string, std::string> fenced = {
      {"XDG_RUNTIME_DIR", ""}, {"SDL_VIDEODRIVER", ""}, {"SDL_AUDIODRIVER", ""}};
  for (const auto& [name, value] : env) fenced[name] = value;
  const vek::testing::ProgramRun run =
      vek::testing::RunProgram(kVekDraw, args, dir.path(), fenced, input);
  return ViewerRun{run.status, run.out + run.err, run.err};
}

// A headless run with the keys.
ViewerRun RunViewer(const TempDir& dir, std::vector<std::string> args, const std::string& keys,
                    const std::string& input = "",
                    const std::map<std::string, std::string>& env = {}) {
  args.insert(args.begin(), {"-headless", "-keys=" + keys});
  return RunVekDraw(dir, args, input, env);
}

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;

  bool Has(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  bool Dark(int x, int y) const {
    if (!Has(x, y)) return false;
    const uint8_t* p = &rgb[3 * (static_cast<size_t>(y) * width + x)];
    return p[0] < 100 && p[1] < 100 && p[2] < 100;
  }
  bool Green(int x, int y) const {
    if (!Has(x, y)) return false;
    const uint8_t* p = &rgb[3 * (static_cast<size_t>(y) * width + x)];
    return p[0] < 60 && p[1] > 200 && p[2] < 60;
  }
  // Dark pixels in a region, corners included.
  int DarkCount(int x1, int y1, int x2, int y2) const {
    int count = 0;
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) count += Dark(x, y) ? 1 : 0;
    }
    return count;
  }
  int LeftmostDark(int y1, int y2) const {
    for (int x = 0; x < width; ++x) {
      if (DarkCount(x, y1, x, y2) > 0) return x;
    }
    return -1;
  }
};

Image ReadPng(const std::string& path) {
  Image result;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return result;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return result;
  }
  result.width = static_cast<int>(image.width);
  result.height = static_cast<int>(image.height);
  result.rgb = std::move(pixels);
  return result;
}

Image Snapshot(const TempDir& dir, int n) {
  return ReadPng(dir.path() + "/vekdraw-" + std::to_string(n) + ".png");
}

bool SnapshotExists(const TempDir& dir, int n) {
  return std::filesystem::exists(dir.path() + "/vekdraw-" + std::to_string(n) + ".png");
}

// Which square of kSquares the screen shows: 1..4, 0 for none, -1 for more.
int ShownDiagram(const Image& image) {
  int shown = 0;
  for (int k = 1; k <= 4; ++k) {
    if (!image.Dark(48 + 96 * (k - 1), 443)) continue;
    shown = shown == 0 ? k : -1;
  }
  return shown;
}

int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

class Viewer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kVekDraw[0] == '\0') GTEST_SKIP() << "vekdraw is not built";
  }
  void WriteDescription(const std::string& commands) {
    dir.Write("t.vek", std::string(kHeader) + commands);
  }
  TempDir dir;
};

TEST_F(Viewer, EnterStepsThroughTheDiagramsAndQQuits) {
  WriteDescription(kSquares);
  const ViewerRun run = RunViewer(dir, {"t"}, "\\p\\n\\p\\n\\p\\n\\p\\n\\pQ");
  EXPECT_EQ(run.status, 0) << run.console;
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(ShownDiagram(Snapshot(dir, k)), k) << "snapshot " << k;
  const Image menu = Snapshot(dir, 5);
  ASSERT_GT(menu.width, 0);
  EXPECT_EQ(ShownDiagram(menu), 0);
  EXPECT_GT(menu.DarkCount(0, 0, 639, 479), 0) << "the closing menu";
  EXPECT_NE(run.console.find("Finito Basta"), std::string::npos);
  EXPECT_FALSE(SnapshotExists(dir, 6));
}

// Each script ends with \p: the screen at the next wait after the keys. The
// trace counts the runs over the file (one Restart record each).
TEST_F(Viewer, KeysSkipRedrawRunFastAndRepeat) {
  struct Case {
    const char* what;
    const char* keys;
    int shown;  // diagram on the screen at the snapshot, 0 none
    int runs;
  };
  const Case cases[] = {
      {"skip forward", "S3\\n\\p", 3, 1},
      {"skip forward by Enter alone: the next diagram", "S\\n\\p", 2, 1},
      {"backspace takes a digit back", "S34\\b\\n\\p", 3, 1},
      {"skip back: the run starts again", "\\n\\nS1\\n\\p", 1, 2},
      {"redraw the current diagram", "\\n\\nR\\p", 3, 2},
      {"fast runs on to the closing menu", "F\\p", 0, 1},
      {"repeat from the closing menu", "\\n\\n\\n\\nR\\p", 1, 2},
  };
  WriteDescription(kSquares);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    std::filesystem::remove(dir.path() + "/vekdraw-1.png");
    const std::string trace = dir.path() + "/trace.txt";
    const ViewerRun run = RunViewer(dir, {"t", "-trace"}, test.keys, "", {{"TRACEFILE", trace}});
    EXPECT_EQ(run.status, 0) << run.console;
    const Image image = Snapshot(dir, 1);
    ASSERT_GT(image.width, 0);
    EXPECT_EQ(ShownDiagram(image), test.shown);
    EXPECT_EQ(CountOf(ReadWholeFile(trace), "VekDraw.Restart"), test.runs);
  }
}

TEST_F(Viewer, QuitAtTheNumberPromptEndsWithStatusOne) {
  WriteDescription(kSquares);
  EXPECT_EQ(RunViewer(dir, {"t"}, "S1Q").status, 1);
}

// The error band (rows 0..80) shows the message while the viewer waits and
// is cleared when the user goes on.
TEST_F(Viewer, ErrorIsShownWithItsCaretUntilAKeyIsPressed) {
  // The Z stands at character 22 of its line (the line is shown after "<").
  WriteDescription("N 1\nFS\nR 0 0 2 2\nFB\nR 16 0 17 1          Z\n");
  const ViewerRun run = RunViewer(dir, {"t"}, "\\p\\n\\p");
  EXPECT_EQ(run.status, 0) << run.console;
  const Image error = Snapshot(dir, 1);
  ASSERT_GT(error.width, 0);
  for (int line = 1; line <= 4; ++line) {
    EXPECT_GT(error.DarkCount(0, 16 * line - 8, 560, 16 * line), 0) << "message line " << line;
  }
  // The third line holds only the caret with the position.
  const int caretX = error.LeftmostDark(33, 48);
  EXPECT_GE(caretX, 8 * 21);
  EXPECT_LE(caretX, 8 * 23);
  EXPECT_EQ(ShownDiagram(error), 1) << "the diagram stays below the message";

  const Image after = Snapshot(dir, 2);
  ASSERT_GT(after.width, 0);
  EXPECT_EQ(after.DarkCount(0, 0, 560, 80), 0);
  EXPECT_EQ(ShownDiagram(after), 1);
}

// A bad number is reported at the next item, character 61 here: beyond the
// 60 a message line shows, so the line loses its first 20 characters and
// the caret stands at column 41 of the shown line.
TEST_F(Viewer, BadNumberCaretStandsUnderTheShortenedLine) {
  std::string line = "LV  1";
  while (line.size() < 57) line += " 1";
  line += " 1x 1 1 1 1";
  WriteDescription("N 1\n" + line + "\n");
  const ViewerRun run = RunViewer(dir, {"t"}, "\\p\\n");
  EXPECT_EQ(run.status, 0) << run.console;
  const Image error = Snapshot(dir, 1);
  ASSERT_GT(error.width, 0);
  const int caretX = error.LeftmostDark(33, 48);
  EXPECT_GE(caretX, 8 * 40);
  EXPECT_LE(caretX, 8 * 42);
}

TEST_F(Viewer, ClosingMenuShowsThePageOverview) {
  WriteDescription(kSquares);
  const ViewerRun run = RunViewer(dir, {"t"}, "F\\pS\\p\\n\\pQ");
  EXPECT_EQ(run.status, 0) << run.console;
  auto greenCount = [](const Image& image) {
    int count = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) count += image.Green(x, y) ? 1 : 0;
    }
    return count;
  };
  const Image menu = Snapshot(dir, 1);
  const Image pages = Snapshot(dir, 2);
  const Image back = Snapshot(dir, 3);
  ASSERT_GT(pages.width, 0);
  EXPECT_EQ(greenCount(menu), 0);
  EXPECT_GT(greenCount(pages), 0) << "green bars of the title and heading";
  EXPECT_TRUE(pages.Dark(278, 200)) << "right edge of the page outline";
  EXPECT_GT(pages.DarkCount(294, 0, 639, 40), 0) << "the page line";
  EXPECT_EQ(greenCount(back), 0) << "back in the menu";
}

// A long topic of a help file in the current directory: 25 text lines fill
// the first page below the three header lines, the other 15 the second.
TEST_F(Viewer, HelpPagesThroughALongTopic) {
  std::string help = "Long topic\n";
  for (int i = 1; i <= 40; ++i) help += "Line " + std::to_string(i) + "\n";
  help += "*** Other\nOther text\n";
  dir.Write("vekdraw.hlp", help);
  WriteDescription(kSquares);
  const ViewerRun run = RunViewer(dir, {"t"}, "FH\\p1\\n\\p\\n\\p\\n0\\n\\pQ");
  EXPECT_EQ(run.status, 0) << run.console;
  auto hasLine = [](const Image& image, int row) {
    return image.DarkCount(0, 16 * row - 8, 320, 16 * row - 1) > 0;
  };
  const Image menu = Snapshot(dir, 1);
  const Image first = Snapshot(dir, 2);
  const Image second = Snapshot(dir, 3);
  ASSERT_GT(second.width, 0);
  EXPECT_TRUE(hasLine(menu, 4)) << "topic 1 in the menu";
  EXPECT_TRUE(hasLine(menu, 5)) << "topic 2 in the menu";
  EXPECT_FALSE(hasLine(menu, 6));
  for (int row = 4; row <= 28; ++row) EXPECT_TRUE(hasLine(first, row)) << "page 1 row " << row;
  for (int row = 4; row <= 18; ++row) EXPECT_TRUE(hasLine(second, row)) << "page 2 row " << row;
  for (int row = 19; row <= 28; ++row) EXPECT_FALSE(hasLine(second, row)) << "page 2 row " << row;
  EXPECT_TRUE(SnapshotExists(dir, 4)) << "back in the closing menu after 0";
}

// A folder or a FIFO is no description: the viewer names it and makes no
// new file over it (nor waits for a FIFO's writer).
TEST_F(Viewer, WhatIsNoRegularFileIsRefused) {
  std::filesystem::create_directory(dir.path() + "/d.vek");
  ASSERT_EQ(mkfifo((dir.path() + "/f.vek").c_str(), 0644), 0);
  const struct {
    const char* argument;
    const char* reason;
  } cases[] = {{"d", "File d.vek is a folder\n"}, {"f.vek", "File f.vek is not a regular file\n"}};
  for (const auto& each : cases) {
    const ViewerRun run = RunViewer(dir, {each.argument}, "\\p", "\n");
    EXPECT_EQ(run.status, 255) << run.console;
    EXPECT_NE(run.console.find(std::string("stopped because of:\n") + each.reason),
              std::string::npos)
        << run.console;
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/d.vek"));
}

TEST_F(Viewer, MissingFileIsCreatedOnlyWhenTheUserAgrees) {
  struct Case {
    const char* answer;
    int status;
    bool created;
  };
  const Case cases[] = {{"n\n", 1, false}, {"\n", 0, true}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.answer);
    std::filesystem::remove(dir.path() + "/absent.vek");
    const ViewerRun run = RunViewer(dir, {"absent"}, "\\p", test.answer);
    EXPECT_EQ(run.status, test.status) << run.console;
    EXPECT_NE(run.console.find("File <absent.vek> doesn't exist ..."), std::string::npos);
    EXPECT_EQ(std::filesystem::exists(dir.path() + "/absent.vek"), test.created);
    if (test.created) {
      EXPECT_EQ(ReadWholeFile(dir.path() + "/absent.vek").rfind("VekFile\n", 0), 0u);
      EXPECT_GT(Snapshot(dir, 1).DarkCount(0, 0, 639, 479), 0) << "the template's rectangle";
    }
  }
}

TEST_F(Viewer, BadHeaderPromptQuitsWithStatusOne) {
  dir.Write("t.vek", "VekFile\nLevel=2\nEndOfHeader\nN 1\nR 0 0 2 2\n");
  const ViewerRun run = RunViewer(dir, {"t"}, "\\pq");
  EXPECT_EQ(run.status, 1) << run.console;
  EXPECT_GT(Snapshot(dir, 1).DarkCount(0, 0, 639, 479), 0) << "the header messages";
}

// The editor gets the description and a line: "vekedit" (found on PATH)
// with both as arguments, otherwise $VISUAL with "+line" and the file. An
// editor that returns at once leaves its output until Enter is pressed.
TEST_F(Viewer, EditorIsStartedOnTheFileAndLine) {
  const std::string record = dir.path() + "/edits.txt";
  const std::string script = "#!/bin/sh\necho \"$@\" >> '" + record + "'\n";
  const std::string vekedit = dir.Write("bin/vekedit", script);
  const std::string visual = dir.Write("other/myeditor", script);
  chmod(vekedit.c_str(), 0755);
  chmod(visual.c_str(), 0755);
  const std::string binPath = dir.path() + "/bin";
  const std::string otherPath = dir.path() + "/other";

  struct Case {
    const char* what;
    std::string description;
    const char* keys;
    std::map<std::string, std::string> env;
    int status;
    std::string edits;
  };
  const std::string badHeader = "VekFile\nLevel=2\nEndOfHeader\n";
  const Case cases[] = {
      {"E while viewing diagram 2",
       std::string(kHeader) + kSquares,
       "\\nE",
       {{"PATH", binPath}},
       0,
       "t.vek " + std::to_string(kLineOfN3) + "\n"},
      {"Enter at the bad header prompt edits line 1",
       badHeader,
       "\\n",
       {{"PATH", binPath}},
       1,
       "t.vek 1\n"},
      {"without vekedit: $VISUAL",
       std::string(kHeader) + kSquares,
       "\\nE",
       {{"PATH", otherPath}, {"VISUAL", visual + " -w"}},
       0,
       "-w +" + std::to_string(kLineOfN3) + " t.vek\n"},
      // An error in an included file whose name begins with "-": the name
      // must not reach the editor as an option.
      {"an included file named like an option",
       std::string(kHeader) + "N 1\n>-part\n",
       "E",
       {{"PATH", otherPath}, {"VISUAL", visual}},
       0,
       "+7 ./-part.vek\n"},
      // E at an error: the editor opens the line the message names, which
      // is the line of the command even where reading has gone on to the
      // next one (lines 7 and 8 here; the next line follows each).
      {"a directive error",
       std::string(kHeader) + "?ELSE\nN 1\nR 0 0 2 2\n",
       "E",
       {{"PATH", binPath}},
       0,
       "t.vek 7\n"},
      {"a frame symbol without a position",
       std::string(kHeader) + "N 1\nSQ\nR 0 0 2 2\n",
       "E",
       {{"PATH", binPath}},
       0,
       "t.vek 8\n"},
      // Line numbers pass 16 bits on their way to the editor too.
      {"an error past line 32767",
       std::string(kHeader) + [] {
         std::string filler;
         for (int i = 0; i < 33000; ++i) filler += "[ c ]\n";
         return filler;
       }() + "N 1\nx\nR 0 0 2 2\n",
       "E",
       {{"PATH", binPath}},
       0,
       "t.vek 33008\n"},
      {"a missing subdiagram",
       std::string(kHeader) + "N 1\n>-part nosuch\nR 0 0 2 2\n",
       "E",
       {{"PATH", binPath}},
       0,
       "t.vek 8\n"},
  };
  dir.Write("-part.vek", std::string(kHeader) + "LX 0 0 1 1\n");
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    std::filesystem::remove(record);
    dir.Write("t.vek", test.description);
    const ViewerRun run = RunViewer(dir, {"t"}, test.keys, "\n", test.env);
    EXPECT_EQ(run.status, test.status) << run.console;
    EXPECT_EQ(ReadWholeFile(record), test.edits) << run.console;
    EXPECT_NE(run.console.find("Command:<"), std::string::npos);
    EXPECT_NE(run.console.find("Press <ENTER> to continue"), std::string::npos);
  }
}

// Without a display the viewer says why on its driver line and ends with
// status 1; nothing reaches standard error, from the viewer or from the
// libraries behind the window and the sound. --help and --version answer
// without a window and without a file.
TEST_F(Viewer, StartsQuietlyAndRefusesWithoutADisplay) {
  WriteDescription(kSquares);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    int status;
    std::string shown;   // a part of standard output
    std::string errors = "";  // all of standard error
  };
  const std::string driverLine = "Driver=0   Mode=0      ";
  const Case cases[] = {
      {"--help", {"--help"}, {}, 0, "  -scale=N              whole enlargement (1 to 8) of the 640 x 480"},
      {"--help beside a file", {"t", "--help"}, {{"DISPLAY", ":4711"}}, 0, "Usage: vekdraw"},
      {"--version", {"--version"}, {}, 0, "vekdraw (vek) "},
      {"no display named", {"t"}, {}, 1,
       driverLine + "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)\n"},
      {"an X display nobody serves", {"t"}, {{"DISPLAY", ":4711"}}, 1,
       driverLine + "no display reachable (DISPLAY=:4711)"},
      {"a Wayland display without its socket", {"t"},
       {{"WAYLAND_DISPLAY", "wayland-4711"}, {"XDG_RUNTIME_DIR", dir.path()}}, 1,
       driverLine + "no display (DISPLAY is not set, no Wayland socket " + dir.path() +
           "/wayland-4711)\n"},
      {"SDL's dummy video", {"t"}, {{"SDL_VIDEODRIVER", "dummy"}}, 1,
       driverLine + "no display (SDL video driver dummy)\n"},
      {"SDL's offscreen video", {"t"}, {{"SDL_VIDEODRIVER", "offscreen"}}, 1,
       driverLine + "no display (SDL video driver offscreen)\n"},
      {"headless, beeping at an error", {"-headless", "-keys=\\n\\n\\n", "e"}, {}, 0,
       "Finito Basta", "e.vek:8:12: error: LX: Line style (X)  not permitted\n"},
  };
  dir.Write("e.vek", std::string(kHeader) + "N 1\nLX 0 0 1 1\nR 0 0 2 2\n");
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const ViewerRun run = RunVekDraw(dir, test.args, "\n", test.env);
    EXPECT_EQ(run.status, test.status) << run.console;
    EXPECT_NE(run.console.find(test.shown), std::string::npos) << run.console;
    EXPECT_EQ(run.errors, test.errors);
  }
  // The file is looked for before any window: a missing one is asked about.
  const ViewerRun missing = RunVekDraw(dir, {"absent"}, "n\n");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.console.find("File <absent.vek> doesn't exist"), std::string::npos);
  EXPECT_EQ(missing.console.find("Driver="), std::string::npos) << missing.console;
}

// The page preview from the command line, headless: its picture has the
// size asked for, \\p writes it, zoom changes it and 0 fits it back; P goes
// to the step view and back; E hands the file to the editor and returns.
TEST_F(Viewer, PagePreviewHeadless) {
  WriteDescription(kSquares);
  const ViewerRun run =
      RunViewer(dir, {"-preview", "-size=400x300", "t"}, "\\p+\\p0\\p-\\pq");
  EXPECT_EQ(run.status, 0) << run.console;
  EXPECT_NE(run.console.find("Finito Basta"), std::string::npos);
  EXPECT_EQ(run.errors, "");
  std::vector<Image> shots;
  for (int n = 1; n <= 4; ++n) shots.push_back(Snapshot(dir, n));
  EXPECT_FALSE(SnapshotExists(dir, 5));
  for (const Image& shot : shots) {
    EXPECT_EQ(shot.width, 400);
    EXPECT_EQ(shot.height, 300);
  }
  const auto whiteIn = [](const Image& image) {
    int count = 0;
    for (size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
      count += image.rgb[i] == 255 && image.rgb[i + 1] == 255 && image.rgb[i + 2] == 255;
    }
    return count;
  };
  const Image& fitted = shots[0];
  ASSERT_FALSE(fitted.rgb.empty());
  const uint8_t* corner = &fitted.rgb[0];
  EXPECT_FALSE(corner[0] == 255 && corner[1] == 255 && corner[2] == 255)
      << "a background, not paper";
  EXPECT_GT(whiteIn(fitted), 0) << "the page";
  EXPECT_GT(whiteIn(shots[1]), whiteIn(fitted)) << "+ zooms in: more paper";
  EXPECT_EQ(shots[2].rgb, fitted.rgb) << "0 fits the whole page again";
  EXPECT_LT(whiteIn(shots[3]), whiteIn(fitted)) << "- zooms out";

  // The step view, P to the preview (the default picture size), P back.
  for (int n = 1; n <= 4; ++n) {
    std::filesystem::remove(dir.path() + "/vekdraw-" + std::to_string(n) + ".png");
  }
  const ViewerRun steps = RunViewer(dir, {"t"}, "\\pP\\pP\\pQ");
  EXPECT_EQ(steps.status, 0) << steps.console;
  const Image before = Snapshot(dir, 1);
  const Image preview = Snapshot(dir, 2);
  const Image after = Snapshot(dir, 3);
  EXPECT_EQ(before.width, 640);
  EXPECT_EQ(ShownDiagram(before), 1);
  EXPECT_EQ(preview.width, 1280);
  EXPECT_EQ(preview.height, 960);
  EXPECT_EQ(after.rgb, before.rgb) << "the same diagram waits for its key again";

  // E in the preview: the editor at the description's first line (no error).
  const std::string record = dir.path() + "/edits.txt";
  const std::string vekedit =
      dir.Write("bin/vekedit", "#!/bin/sh\necho \"$@\" >> '" + record + "'\n");
  chmod(vekedit.c_str(), 0755);
  const ViewerRun edit =
      RunViewer(dir, {"-preview", "t"}, "Eq", "", {{"PATH", dir.path() + "/bin"}});
  EXPECT_EQ(edit.status, 0) << edit.console;
  // The preview does not wait for its editor: the record may come later.
  for (int wait = 0; wait < 100 && ReadWholeFile(record).empty(); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(ReadWholeFile(record), "t.vek 1\n");
}

// E in the preview starts the editor and goes on. The editor (a script that
// records its arguments, saves the file with an error and stays) still runs
// when the preview, woken by that save (\w), has converted the file again:
// the error reaches standard error as an editor's line, and the headless
// run, left with the error, ends with status 1.
TEST_F(Viewer, ThePreviewGoesOnWhileTheEditorRuns) {
  WriteDescription(kSquares);
  const std::string record = dir.path() + "/edits.txt";
  const std::string broken = std::string(kHeader) + "N 1\nLX 0 0 1 1\n";
  const std::string vekedit = dir.Write(
      "bin/vekedit", "#!/bin/sh\necho \"$@\" > '" + record + "'\nprintf '" +
                         [&] {
                           std::string escaped;
                           for (char ch : broken) escaped += ch == '\n' ? std::string("\\n") : std::string(1, ch);
                           return escaped;
                         }() +
                         "' > t.vek\nexec sleep 4 >/dev/null 2>&1\n");
  chmod(vekedit.c_str(), 0755);
  const auto start = std::chrono::steady_clock::now();
  const ViewerRun run =
      RunViewer(dir, {"-preview", "t"}, "E\\w\\pq", "", {{"PATH", dir.path() + "/bin:/usr/bin:/bin"}});
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 3.0) << "the preview did not wait for the editor";
  EXPECT_EQ(ReadWholeFile(record), "t.vek 1\n");
  EXPECT_EQ(run.status, 1) << run.console;
  EXPECT_EQ(run.errors, "t.vek:8:12: error: Line style (X)  not permitted\n");
  EXPECT_NE(run.console.find("Editor started: "), std::string::npos) << run.console;
  EXPECT_EQ(run.console.find("Press <ENTER>"), std::string::npos) << run.console;
  const Image shot = Snapshot(dir, 1);
  ASSERT_FALSE(shot.rgb.empty());
  const uint8_t* top = &shot.rgb[3 * 200];
  EXPECT_TRUE(top[0] > 120 && top[1] < 60 && top[2] < 60) << "the error banner";
}

// The preview's editor lives apart from the viewer: in a session of its own
// with its input from /dev/null, inside the terminal window of VEK_TERMINAL
// when that is set (its words first, then the editor's command).
TEST_F(Viewer, ThePreviewStartsTheEditorApartOrInTheTerminalWindow) {
  WriteDescription(kSquares);
  const std::string record = dir.path() + "/started.txt";
  // Records its arguments, whether it leads its own session, its input.
  const std::string recorder =
      "#!/bin/sh\nread -r pid name state parent group session rest < /proc/$$/stat\n"
      "[ \"$session\" = \"$$\" ] && own=own-session || own=shared-session\n"
      "echo \"$(basename \"$0\") $* $own $(readlink /proc/$$/fd/0)\" >> '" +
      record + "'\n";
  for (const char* name : {"bin/vekedit", "bin/term"}) {
    chmod(dir.Write(name, recorder).c_str(), 0755);
  }
  const std::string bin = dir.path() + "/bin";
  const struct {
    const char* what;
    std::string terminal;
    std::string started;
  } cases[] = {
      {"detached", "", "vekedit t.vek 1 own-session /dev/null\n"},
      {"in a terminal window", bin + "/term -e",
       "term -e " + bin + "/vekedit t.vek 1 own-session /dev/null\n"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    std::filesystem::remove(record);
    std::map<std::string, std::string> env = {{"PATH", bin + ":/usr/bin:/bin"}};
    if (!test.terminal.empty()) env["VEK_TERMINAL"] = test.terminal;
    const ViewerRun run = RunViewer(dir, {"-preview", "t"}, "Eq", "", env);
    EXPECT_EQ(run.status, 0) << run.console;
    for (int wait = 0; wait < 100 && ReadWholeFile(record).empty(); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(ReadWholeFile(record), test.started);
  }
}

// H in the preview opens the help at the preview's topic, on the viewer's
// screen; leaving the help comes back to the preview.
TEST_F(Viewer, HelpInThePreviewOpensItsTopic) {
  WriteDescription(kSquares);
  dir.Write("vekdraw.hlp", "About\n  the first topic\n*** Keys while viewing\n  keys\n"
                           "*** The page preview\n  THE PREVIEW TOPIC\n*** Later\n  later\n");
  const ViewerRun run =
      RunViewer(dir, {"-preview", "-size=400x300", "-trace5", "t"}, "H\\p q\\pq");
  EXPECT_EQ(run.status, 0) << run.console;
  const Image help = Snapshot(dir, 1);
  const Image back = Snapshot(dir, 2);
  EXPECT_EQ(help.width, 640) << "the viewer's screen";
  EXPECT_EQ(back.width, 400) << "the preview again";
  const std::string trace = ReadWholeFile(dir.path() + "/trace.tmp");
  EXPECT_NE(trace.find("ShowVekDrawHelpPart The page preview"), std::string::npos) << trace;
}

// Without an editor the preview says so in its window and goes on; no
// question waits on the terminal.
TEST_F(Viewer, ThePreviewSaysInItsWindowThatThereIsNoEditor) {
  WriteDescription(kSquares);
  dir.Write("empty/.keep", "");
  const ViewerRun run = RunViewer(dir, {"-preview", "-size=400x300", "t"}, "E\\pq", "",
                                  {{"PATH", dir.path() + "/empty"}});
  EXPECT_EQ(run.status, 0) << run.console;
  EXPECT_NE(run.console.find("No editor: put vekedit beside VekDraw or on PATH"),
            std::string::npos);
  EXPECT_EQ(run.console.find("Press <ENTER>"), std::string::npos) << run.console;
  const Image shot = Snapshot(dir, 1);
  ASSERT_FALSE(shot.rgb.empty());
  const uint8_t* top = &shot.rgb[3 * 200];
  EXPECT_TRUE(top[2] > 100 && top[0] < 60) << "a notice (blue) at the top";
}

// A headless preview of a broken file ends with status 1, its errors on
// standard error as FILE:LINE:COLUMN lines; the header's faults among them,
// with their own message and line.
TEST_F(Viewer, AHeadlessPreviewEndsWithItsErrors) {
  struct Case {
    const char* what;
    std::string text;
    std::string errors;
  };
  const Case cases[] = {
      {"an empty file", "", "t.vek:1:1: error: File t.vek is not a correct level 3 .VEK file.\n"},
      {"level 2", "VekFile\nLevel=2\nModel=* M\nAuthor=A\nDate=20261231\nEndOfHeader\n",
       "t.vek:2:1: error: File t.vek is not a correct level 3 .VEK file.\n"},
      {"a command's error", std::string(kHeader) + "N 1\nR 0 0\nR 0 0 2 2\n", ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    dir.Write("t.vek", test.text);
    const ViewerRun run = RunViewer(dir, {"-preview", "-size=300x200", "t"}, "q");
    EXPECT_EQ(run.status, 1) << run.console;
    if (!test.errors.empty()) {
      EXPECT_EQ(run.errors, test.errors);
    } else {
      EXPECT_NE(run.errors.find("t.vek:8:"), std::string::npos) << run.errors;
    }
    EXPECT_EQ(run.console.find('\a'), std::string::npos) << "no bell from the preview";
  }
  WriteDescription(kSquares);
  EXPECT_EQ(RunViewer(dir, {"-preview", "t"}, "q").status, 0) << "a good file: status 0";
}

// -scale and -size that are no numbers or too large are refused before
// anything starts.
TEST_F(Viewer, RefusesScalesAndSizesThatCannotBe) {
  WriteDescription(kSquares);
  const std::string scaleWhy = ": the enlargement is a whole number from 1 to 8\n";
  const std::string sizeWhy =
      ": the picture's size is WIDTHxHEIGHT in pixels, each from 1 to 16384\n";
  const std::pair<std::string, std::string> cases[] = {
      {"-scale=abc", scaleWhy}, {"-scale=0", scaleWhy},          {"-scale=9", scaleWhy},
      {"-scale=2x", scaleWhy},  {"-size=abc", sizeWhy},          {"-size=20000x20000", sizeWhy},
      {"-size=0x300", sizeWhy}, {"-size=400x300x2", sizeWhy},    {"-size=-4x300", sizeWhy},
  };
  for (const auto& [argument, why] : cases) {
    SCOPED_TRACE(argument);
    const ViewerRun run = RunVekDraw(dir, {argument, "-headless", "t"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "vekdraw: " + argument + why);
    EXPECT_EQ(run.console.find("Open file"), std::string::npos) << run.console;
  }
  EXPECT_EQ(RunViewer(dir, {"-size=400x300", "-scale=3", "t"}, "\\n\\n\\n\\n\\nq").status, 0);
}

// P from a diagram opens the page that holds it: diagram 12 of the crane
// stands on page 2, which the preview started at page 1 reaches by Space.
TEST(BundledExamples, PShowsThePageOfTheDiagram) {
  TempDir copy;
  std::filesystem::copy(std::string(VEK_SOURCE_DIR) + "/examples", copy.path(),
                        std::filesystem::copy_options::recursive);
  const ViewerRun fromStep = RunViewer(copy, {"-size=300x200", "crane"}, "S12\\nP\\pq");
  EXPECT_EQ(fromStep.status, 0) << fromStep.console;
  const ViewerRun turned = RunViewer(copy, {"-preview", "-size=300x200", "-snap=p-", "crane"},
                                     "\\p \\pq");
  EXPECT_EQ(turned.status, 0) << turned.console;
  const Image fromDiagram = Snapshot(copy, 1);
  const Image first = ReadPng(copy.path() + "/p-1.png");
  const Image second = ReadPng(copy.path() + "/p-2.png");
  ASSERT_FALSE(fromDiagram.rgb.empty());
  EXPECT_NE(first.rgb, second.rgb);
  EXPECT_EQ(fromDiagram.rgb, second.rgb) << "page 2";
}

// --- the preview linked to the source ---------------------------------------

constexpr int kPictureWidth = 400;
constexpr int kPictureHeight = 300;

// Where diagram `index` of the description stands in a headless preview of
// kPictureWidth x kPictureHeight, fitted, in picture pixels.
struct PixelBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  int CentreX() const { return (left + right) / 2; }
  int CentreY() const { return (top + bottom) / 2; }
};
// With `drawing`, the drawing alone; else with its number and captions.
PixelBox DiagramInPicture(const std::string& path, size_t index, bool drawing = false) {
  vek::PagePreview preview([path] { return vek::RenderDocument(path, {}); });
  preview.Reload();
  preview.Resize(kPictureWidth, kPictureHeight);
  const vek::DiagramOnPage& diagram = preview.document().diagrams.at(index);
  const vek::PageBox& box = drawing ? diagram.drawing : diagram.box;
  const double s = preview.Scale();
  return PixelBox{static_cast<int>(preview.PageLeft() + box.left * s),
                  static_cast<int>(preview.PageTop() + box.top * s),
                  static_cast<int>(preview.PageLeft() + box.right * s),
                  static_cast<int>(preview.PageTop() + box.bottom * s)};
}

// The outline's pixels (exactly its orange) and the box around them;
// none: count 0.
struct Outline {
  int count = 0;
  PixelBox box;
};
Outline OutlineIn(const Image& image) {
  Outline found;
  found.box = PixelBox{image.width, image.height, -1, -1};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = &image.rgb[3 * (static_cast<size_t>(y) * image.width + x)];
      if (p[0] != 255 || p[1] != 128 || p[2] != 0) continue;
      ++found.count;
      found.box.left = std::min(found.box.left, x);
      found.box.top = std::min(found.box.top, y);
      found.box.right = std::max(found.box.right, x);
      found.box.bottom = std::max(found.box.bottom, y);
    }
  }
  return found;
}

// The outline stands just around the diagram's box (within a few pixels).
void ExpectOutlineAround(const Image& image, const PixelBox& diagram) {
  const Outline outline = OutlineIn(image);
  ASSERT_GT(outline.count, 50) << "an outline is drawn";
  EXPECT_NEAR(outline.box.left, diagram.left, 8);
  EXPECT_NEAR(outline.box.top, diagram.top, 8);
  EXPECT_NEAR(outline.box.right, diagram.right, 8);
  EXPECT_NEAR(outline.box.bottom, diagram.bottom, 8);
  EXPECT_LE(outline.box.left, diagram.left);
  EXPECT_GE(outline.box.right, diagram.right);
}

// kSquares with a caption under diagram 3 (line 16).
const char* const kSquaresWithCaption =
    "N 1\nFS\nR 0 0 2 2\nFB\n"
    "N 2\nFS\nR 4 0 6 2\nFB\n"
    "N 3\nTB A caption of the third square\nFS\nR 8 0 10 2\nFB\n"
    "N 4\nFS\nR 12 0 14 2\nFB\n";
constexpr int kLineOfCaption3 = 16;

std::string ClickAt(int x, int y) {
  return "\\c" + std::to_string(x) + "," + std::to_string(y) + ";";
}

// A click on a diagram of the page preview opens the editor at the
// diagram's N line, on its caption at the caption's line; a click beside
// every diagram opens nothing.
TEST_F(Viewer, AClickInThePreviewEditsTheDiagramsLine) {
  WriteDescription(kSquaresWithCaption);
  const std::string record = dir.path() + "/edits.txt";
  const std::string visual =
      dir.Write("other/myeditor", "#!/bin/sh\necho \"$@\" >> '" + record + "'\n");
  chmod(visual.c_str(), 0755);
  const std::map<std::string, std::string> env = {{"PATH", dir.path() + "/other"},
                                                  {"VISUAL", visual}};
  const std::vector<std::string> args = {"-preview", "-size=400x300", "t"};
  const PixelBox third = DiagramInPicture(dir.path() + "/t.vek", 2, true);
  const PixelBox second = DiagramInPicture(dir.path() + "/t.vek", 1, true);
  const PixelBox fourth = DiagramInPicture(dir.path() + "/t.vek", 3, true);
  const PixelBox labelled = DiagramInPicture(dir.path() + "/t.vek", 2);
  ASSERT_LT(second.right, third.left) << "side by side in a row";
  ASSERT_GT(labelled.right, fourth.CentreX()) << "the caption reaches under the fourth";

  struct Case {
    const char* what;
    std::string keys;
    std::string edits;
  };
  const std::vector<Case> cases = {
      {"on the square", ClickAt(third.CentreX(), third.CentreY()) + "q",
       "+" + std::to_string(kLineOfN3) + " t.vek\n"},
      {"on its caption", ClickAt(labelled.right - 8, labelled.bottom - 2) + "q",
       "+" + std::to_string(kLineOfCaption3) + " t.vek\n"},
      {"on the fourth, over the caption's end", ClickAt(fourth.CentreX(), fourth.CentreY()) + "q",
       "+20 t.vek\n"},
      {"on the second", ClickAt(second.CentreX(), second.CentreY()) + "q", "+11 t.vek\n"},
      {"on empty paper", ClickAt(third.CentreX(), kPictureHeight - 60) + "q", ""},
      {"beside the page", ClickAt(2, 2) + "q", ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    std::filesystem::remove(record);
    const ViewerRun run = RunViewer(dir, args, test.keys, "\n", env);
    EXPECT_EQ(run.status, 0) << run.console;
    // The editor runs beside the preview: it may write after the viewer ended.
    for (int wait = 0; wait < 100 && !test.edits.empty() && ReadWholeFile(record).empty(); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(ReadWholeFile(record), test.edits) << test.keys;
  }
  // The clicked diagram is outlined when the preview comes back.
  std::filesystem::remove(record);
  const ViewerRun run =
      RunViewer(dir, args, ClickAt(third.CentreX(), third.CentreY()) + "\\pq", "\n", env);
  EXPECT_EQ(run.status, 0) << run.console;
  ExpectOutlineAround(Snapshot(dir, 1), labelled);
}

// -line=N starts the preview on the page of line N's diagram, outlined;
// a value that is not a line number is refused before anything starts.
TEST_F(Viewer, TheLineSwitchShowsTheLinesDiagramOutlined) {
  WriteDescription(kSquares);
  const std::string path = dir.path() + "/t.vek";
  const ViewerRun none = RunViewer(dir, {"-preview", "-size=400x300", "t"}, "\\pq");
  EXPECT_EQ(OutlineIn(Snapshot(dir, 1)).count, 0) << "no line, no outline";
  struct Case {
    int line;
    size_t diagram;
  };
  // Lines 7 to 10 hold diagram 1; 15 its N, 18 its last line; after the
  // last N the last diagram; before the first N the first.
  for (const Case& test : {Case{kLineOfN3, 2}, Case{kLineOfN3 + 3, 2}, Case{1, 0}, Case{8, 0},
                           Case{500, 3}}) {
    SCOPED_TRACE(test.line);
    const ViewerRun run = RunViewer(
        dir, {"-preview", "-size=400x300", "-line=" + std::to_string(test.line), "t"}, "\\pq");
    EXPECT_EQ(run.status, 0) << run.console;
    EXPECT_EQ(run.errors, "");
    ExpectOutlineAround(Snapshot(dir, 1), DiagramInPicture(path, test.diagram));
  }
  for (const std::string bad : {"abc", "0", "-3", "12x", "", "0012", "9999999999"}) {
    SCOPED_TRACE(bad);
    const ViewerRun run = RunViewer(dir, {"-preview", "-line=" + bad, "t"}, "q");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "vekdraw: -line=" + bad + ": not a line number (1 to 999999999)\n");
  }
}

// D shows the current diagram alone, fitted, drawn as its page draws it;
// the page keys step diagram by diagram; D goes back to its page with it
// outlined.
TEST_F(Viewer, TheDiagramViewShowsOneDiagramFittedAndSteps) {
  WriteDescription(kSquaresWithCaption);
  const ViewerRun run = RunViewer(dir, {"-preview", "-size=400x300", "-line=15", "t"},
                                  "D\\p \\p\\b\\p\\b\\b\\b\\pD\\pDq");
  EXPECT_EQ(run.status, 0) << run.console;
  const Image third = Snapshot(dir, 1);
  const Image fourth = Snapshot(dir, 2);
  const Image thirdAgain = Snapshot(dir, 3);
  const Image first = Snapshot(dir, 4);
  const Image page = Snapshot(dir, 5);
  EXPECT_FALSE(SnapshotExists(dir, 6));
  EXPECT_EQ(third.rgb, thirdAgain.rgb) << "Space and Backspace step one diagram";
  EXPECT_NE(third.rgb, fourth.rgb);
  EXPECT_NE(fourth.rgb, first.rgb);
  // Fitted: the paper (white) spans the free area's width or height, and
  // the square (dark) takes a large part of it.
  const auto whiteBox = [](const Image& image) {
    PixelBox box{image.width, image.height, -1, -1};
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const uint8_t* p = &image.rgb[3 * (static_cast<size_t>(y) * image.width + x)];
        if (p[0] != 255 || p[1] != 255 || p[2] != 255) continue;
        box = PixelBox{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                       std::max(box.bottom, y)};
      }
    }
    return box;
  };
  for (const Image* view : {&third, &fourth, &first}) {
    const PixelBox paper = whiteBox(*view);
    const bool fullWidth = paper.right - paper.left >= kPictureWidth - 2 * 16 - 2;
    const bool fullHeight = paper.bottom - paper.top >= kPictureHeight - 24 - 2 * 16 - 2;
    EXPECT_TRUE(fullWidth || fullHeight) << paper.left << " " << paper.right << " " << paper.top
                                         << " " << paper.bottom;
    EXPECT_GT(view->DarkCount(0, 0, kPictureWidth - 1, kPictureHeight - 25), 2000)
        << "the square, large";
    EXPECT_EQ(OutlineIn(*view).count, 0);
  }
  // The third has its long caption beside its number: its paper is wider.
  EXPECT_GT((whiteBox(third).right - whiteBox(third).left) * 1.0 /
                (whiteBox(third).bottom - whiteBox(third).top),
            (whiteBox(first).right - whiteBox(first).left) * 1.0 /
                (whiteBox(first).bottom - whiteBox(first).top));
  ExpectOutlineAround(page, DiagramInPicture(dir.path() + "/t.vek", 0));
}

// The step view shows page units one to one on its 640 x 480 screen: every
// diagram of the bundled examples, in each caption language, must lie
// inside it (an author places a diagram with the margin command).
TEST(BundledExamples, EveryDiagramLiesInsideTheScreen) {
  namespace fs = std::filesystem;
  const std::vector<std::pair<std::string, std::vector<std::string>>> runs = {
      {"crane", {}}, {"cup", {}}, {"cup", {"-lang=D"}}, {"waterbomb", {}}, {"fan", {}}};
  for (const auto& [name, args] : runs) {
    SCOPED_TRACE(name + (args.empty() ? "" : " " + args.front()));
    TempDir copy;
    fs::copy(std::string(VEK_SOURCE_DIR) + "/examples", copy.path(), fs::copy_options::recursive);
    vek::testing::Interpreter interpreter;
    const vek::testing::InterpreterRun run =
        interpreter.Run(copy.path() + "/" + name + ".vek", args);
    EXPECT_TRUE(run.errors.empty()) << run.console;
    const vek::Context& c = interpreter.c;
    ASSERT_GT(c.diagrams.DiagramCount, 0);
    for (int i = 1; i <= c.diagrams.DiagramCount; ++i) {
      const vek::DiagramRecord& d = c.diagrams.DiagramTable[i];
      SCOPED_TRACE("diagram" + std::string(d.label.c_str()));
      EXPECT_GE(d.xmin, 0);
      EXPECT_GE(d.ymin, 0);
      EXPECT_LE(d.xmax, 639);
      EXPECT_LE(d.ymax, 479);
    }
  }
}

}  // namespace
