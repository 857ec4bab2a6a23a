// The command loop, diagram sequencing and page layout, and the end-to-end
// golden runs of the interpreter.
//
// Golden runs: every tests/data/interpreter/<name>.vek is run like the
// converter runs it and its recorded device calls are compared with
// <name>.calls next to it. A header line "*args ..." gives command-line
// arguments. After a deliberate change, regenerate the expected files with
//
//   VEK_UPDATE_GOLDEN=1 ./build-<name>/vek_tests --gtest_filter='CommandLoop.GoldenRuns'
//
// and read the changed .calls files before accepting them.
#include "interpreter/command_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "device/recording_device.h"
#include "state/state.h"
#include "language/reader.h"
#include "tests/support/interpreter_fixture.h"

namespace vek {
namespace {

using testing::Interpreter;
using testing::InterpreterRun;
using testing::kTestHeader;
using testing::RunDescription;
using testing::TempDir;

// The messages of a run without the source position in front.
std::vector<std::string> Messages(const InterpreterRun& run) {
  std::vector<std::string> messages;
  for (const std::string& error : run.errors) {
    messages.push_back(error.substr(error.find(": ") + 2));
  }
  return messages;
}

// The device calls of a run whose text starts with prefix.
std::vector<std::string> CallsStartingWith(const Interpreter& in, const std::string& prefix) {
  std::vector<std::string> calls;
  for (const std::string& call : in.device->calls) {
    if (call.rfind(prefix, 0) == 0) calls.push_back(call);
  }
  return calls;
}

class CommandLoopTest : public ::testing::Test {
 protected:
  // Runs header + commands as the main file, the context kept for checks.
  InterpreterRun Run(const std::string& commands, const std::vector<std::string>& args = {},
                     const std::function<void(Context&)>& beforeRun = nullptr) {
    return in.Run(dir.Write("main.vek", std::string(kTestHeader) + commands), args, beforeRun);
  }
  std::vector<std::string> Lines() const { return CallsStartingWith(in, "DrawLine "); }

  TempDir dir;
  Interpreter in;
};

TEST_F(CommandLoopTest, LowerCaseCommandsWorkLikeUpperCase) {
  TempDir other;
  const InterpreterRun upper = RunDescription(other, "N 1\nL 0 0 1 1\nR 0 0 2 1\n");
  const InterpreterRun lower = Run("n 1\nl 0 0 1 1\nr 0 0 2 1\n");
  EXPECT_EQ(lower.log, upper.log);
  EXPECT_TRUE(lower.errors.empty());
  EXPECT_EQ(Lines().size(), 5u);
}

TEST_F(CommandLoopTest, BadCommandIsReportedAndReadingResumesAtTheNextLetter) {
  const InterpreterRun run =
      Run("N 1\n9 8 [note] L 2 2 3 3 *\nx 12 ,3 L 0 0 1 1\nx\nL 4 4 5 5\n& <\nL 6 6 7 7\n");
  EXPECT_EQ(Messages(run),
            (std::vector<std::string>{"9 is not a correct command", "X is not a correct command",
                                      "X is not a correct command", "& is not a correct command"}));
  // Items are skipped up to a comment, a letter on the same line, a letter
  // on the next line, and a "<", which here ends the file.
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{"DrawLine 2 2 3 3", "DrawLine 0 0 1 1", "DrawLine 4 4 5 5"}));
}

TEST_F(CommandLoopTest, CommentsNestSpanLinesAndMayBeLeftOpen) {
  const InterpreterRun run = Run("N 1\n[ a [ b ] c\nL 9 9 9 9 ] L 0 0 1 1\n[ open [ ] L 2 2 3 3\n");
  EXPECT_TRUE(run.errors.empty());
  EXPECT_EQ(Lines(), (std::vector<std::string>{"DrawLine 0 0 1 1"}));
}

TEST_F(CommandLoopTest, TestCommands) {
  struct Case {
    const char* line;
    int traceLevel;
    int testMode;
    bool dump;
    size_t errors;
  };
  const Case cases[] = {
      {";L 5", 5, 0, false, 0},
      {";L 5000", 999, 0, false, 0},
      {";L -3", 0, 0, false, 0},
      {";T+", -1, 1, false, 0},
      {";T+\n;T-", -1, 0, false, 0},
      {";Tx", -1, 0, false, 0},
      {";D", -1, 0, true, 0},
      {";Q", -1, 0, false, 0},
      // The blank is the sub-command; the D after it is read as the point
      // command, which finds no target.
      {"; D", -1, 0, false, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.line);
    TempDir where;
    Interpreter run;
    run.Run(where.Write("main.vek", std::string(kTestHeader) + test.line + "\n"));
    EXPECT_EQ(run.c.io.TraceLevel, test.traceLevel);
    EXPECT_EQ(run.c.io.TestMode, test.testMode);
    EXPECT_EQ(CallsStartingWith(run, "DumpStatus").size(), test.dump ? 1u : 0u);
    EXPECT_EQ(run.device->errors.size(), test.errors) << run.device->Log();
  }
}

TEST_F(CommandLoopTest, DiagramLabels) {
  struct Case {
    const char* label;
    int number;
    char suffix;
    const char* error;  // nullptr: none
  };
  const char* const kZero = "Diagram 0  not permitted";
  const Case cases[] = {
      {"12", 12, ' ', nullptr},
      {"12a", 12, 'A', nullptr},
      {"-7", -7, ' ', nullptr},
      {"0", 0, ' ', kZero},
      {"A", 0, 'A', kZero},
      // Numbers a diagram number cannot hold are refused, not wrapped.
      {"32767", 32767, ' ', nullptr},
      {"32768", 0, ' ', "Diagram 32768  not permitted"},
      {"70000b", 0, 'B', "Diagram 70000  not permitted"},
      {"-32768", -32768, ' ', nullptr},
      {"-32769", 0, ' ', "Diagram -32769  not permitted"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    TempDir where;
    Interpreter run;
    const InterpreterRun result =
        run.Run(where.Write("main.vek", std::string(kTestHeader) + "N " + test.label + "\n"));
    EXPECT_EQ(run.c.diagrams.DiagramNumber, test.number);
    EXPECT_EQ(run.c.diagrams.DiagramSuffix, test.suffix);
    EXPECT_EQ(Messages(result),
              test.error ? std::vector<std::string>{test.error} : std::vector<std::string>{});
  }
}

TEST_F(CommandLoopTest, DiagramNumbersSeenAndSeenTwice) {
  Run("N 12\nN 3\nN 12\nN -3\nN 100\nN 101\nN -32768\n");
  EXPECT_EQ(in.c.diagrams.DiagramSeen[12], 1);
  EXPECT_EQ(in.c.diagrams.DiagramSeenTwice[12], 1);
  EXPECT_EQ(in.c.diagrams.DiagramSeenTwice[3], 1);  // -3 counts as 3
  EXPECT_EQ(in.c.diagrams.DiagramSeen[100], 1);
  EXPECT_EQ(in.c.diagrams.DiagramSeenTwice[100], 0);
  const int seen = static_cast<int>(
      std::count(in.c.diagrams.DiagramSeen.begin(), in.c.diagrams.DiagramSeen.end(), 1));
  EXPECT_EQ(seen, 3);  // 101 and -32768 are not recorded
  EXPECT_EQ(in.c.diagrams.DiagramCount, 7);
}

// CloseDiagram on a fresh run state with a given drawn extent.
class CommandLoopLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    in.Start({"main.vek"});
    ResetDefaults(in.c, 1);
  }
  // Closes one diagram numbered n whose extent is w x h paper units at the
  // paper factor 2 (the extent grows by 2 + 0.9999 page units on closing).
  void Close(int n, int w, int h) {
    in.c.diagrams.DiagramNumber = static_cast<int16_t>(n);
    in.c.diagrams.DrawnExtent = Extent{100, 100 + w / 2.0 - 2.9999, 100, 100 + h / 2.0 - 2.9999};
    CloseDiagram(in.c);
    in.c.diagrams.DrawnExtent = Extent{};
    in.c.paper.RowHeight = 0;
    in.c.captions.CaptionLineCount = 0;
  }
  const DiagramRecord& Record(int i) const { return in.c.diagrams.DiagramTable[i]; }

  Interpreter in;
};

TEST_F(CommandLoopLayout, ThreeDiagramsOf800FillARowAndOpenTheNext) {
  Close(1, 800, 300);
  Close(2, 800, 300);
  Close(3, 800, 300);
  // The first row's lower edge: -10 + its height + the gap.
  EXPECT_EQ(Record(1).x, 0);
  EXPECT_EQ(Record(1).y, 490);
  EXPECT_EQ(Record(2).x, 1000);
  EXPECT_EQ(Record(2).y, 490);
  EXPECT_EQ(Record(3).x, 0);
  EXPECT_EQ(Record(3).y, 990);
  EXPECT_EQ(Record(3).wdt, 800);
  EXPECT_EQ(Record(3).hgt, 300);
  EXPECT_EQ(in.c.paper.PaperX, 1000);
  EXPECT_EQ(CallsStartingWith(in, "CloseDiagram"),
            (std::vector<std::string>{"CloseDiagram 52 800 300 at 0,490 page 1",
                                      "CloseDiagram 52 800 300 at 1000,490 page 1",
                                      "CloseDiagram 52 800 300 at 0,990 page 1"}));
}

TEST_F(CommandLoopLayout, AFullPageMakesOneFormFeedAndTheRowStartsAtTheTop) {
  // Rows of one diagram 1200 wide advance by 600 + 200.
  for (int n = 1; n <= 6; ++n) Close(n, 1200, 600);
  EXPECT_EQ(CallsStartingWith(in, "FormFeed"), (std::vector<std::string>{"FormFeed page=2"}));
  EXPECT_EQ(Record(4).y, 3190);
  EXPECT_EQ(Record(4).page, 1);
  EXPECT_EQ(Record(5).y, 600);
  EXPECT_EQ(Record(5).page, 2);
  EXPECT_EQ(Record(6).y, 1400);
}

TEST_F(CommandLoopLayout, CaptionLinesOfARowWidenTheAdvance) {
  in.c.captions.CaptionLineCount = 2;
  in.c.captions.CaptionLines[1].Set("Fold");
  in.c.captions.CaptionLines[2].Set("W");
  in.c.diagrams.DiagramNumber = 1;
  in.c.diagrams.DrawnExtent = Extent{0, 97.0001, 0, 97.0001};
  CloseDiagram(in.c);
  EXPECT_EQ(Record(1).lines, 2);
  EXPECT_NEAR(CaptionLineLength(in.c, 1, 2), 20.7 * 0.062, 1e-9);
  EXPECT_NEAR(Record(1).len, CaptionLineLength(in.c, 1, 1), 1e-9);
  EXPECT_EQ(CaptionLineLength(in.c, 1, 3), 0);
  EXPECT_EQ(Record(1).label, "  1 ");
  EXPECT_EQ(in.c.paper.RowCaptionLines, 2);
  in.c.captions.CaptionLineCount = 0;
  in.c.paper.RowHeight = 0;
  Close(2, 2000, 200);
  EXPECT_EQ(Record(1).y, 388);
  EXPECT_EQ(Record(2).y, 388 + 200 + 2 * 52 + 200);
  EXPECT_EQ(in.c.paper.RowCaptionLines, 0);
}

// Beyond 32767 diagrams the last record is filled again and again: its
// caption lengths replace the ones it had, and the store does not grow.
TEST_F(CommandLoopLayout, TheLastRecordUsedAgainKeepsTheCaptionStoreBounded) {
  in.c.diagrams.DiagramCount = INT16_MAX - 2;
  for (const char* caption : {"W", "Fold", "WW", "M"}) {
    in.c.captions.CaptionLineCount = 1;
    in.c.captions.CaptionLines[1].Set(caption);
    in.c.diagrams.DiagramNumber = 1;
    in.c.diagrams.DrawnExtent = Extent{0, 97.0001, 0, 97.0001};
    CloseDiagram(in.c);
  }
  EXPECT_EQ(in.c.diagrams.DiagramCount, INT16_MAX);
  EXPECT_EQ(in.c.captions.CaptionLineLengths.size(), 2u);
  EXPECT_NEAR(CaptionLineLength(in.c, INT16_MAX - 1, 1), 20.7 * 0.062, 1e-9);
  EXPECT_NEAR(CaptionLineLength(in.c, INT16_MAX, 1), 18.2 * 0.062, 1e-9);
}

TEST_F(CommandLoopLayout, PlacementRules) {
  // A small extent is widened to the minimum of 10 page units.
  in.c.diagrams.DiagramNumber = 1;
  CloseDiagram(in.c);
  EXPECT_EQ(Record(1).wdt, 22);
  EXPECT_EQ(Record(1).hgt, 22);
  EXPECT_DOUBLE_EQ(Record(1).xmin, 1499);
  EXPECT_DOUBLE_EQ(Record(1).xmax, 1509.9999);
  // Absolute placement: no new row, and a row lower edge above the
  // diagram's height moves down to it.
  in.c.paper.PaperX = 2000;
  in.c.paper.PaperY = 100;
  in.c.paper.AutoRowPlacement = 0;
  in.c.paper.WithFrame = 1;
  Close(2, 800, 400);
  EXPECT_EQ(Record(2).x, 2000);
  EXPECT_EQ(Record(2).y, 400);
  EXPECT_EQ(in.c.paper.AutoRowPlacement, 1);
  EXPECT_EQ(CallsStartingWith(in, "DrawFrame").size(), 1u);
  // A given row height replaces the diagram's own in the row advance.
  in.c.paper.WithFrame = 0;
  in.c.diagrams.DrawnExtent = Extent{0, 397.0001, 0, 97.0001};
  in.c.paper.RowHeight = 500;
  CloseDiagram(in.c);
  EXPECT_EQ(Record(3).y, 400 + 1000 + 200);
}

TEST_F(CommandLoopLayout, TheTableGrowsBeyond101Diagrams) {
  for (int n = 1; n <= 150; ++n) Close(n, 100, 100);
  EXPECT_EQ(in.c.diagrams.DiagramCount, 150);
  ASSERT_GE(in.c.diagrams.DiagramTable.size(), 151u);
  EXPECT_EQ(Record(150).wdt, 100);
  EXPECT_EQ(Record(150).label, "150 ");
}

TEST_F(CommandLoopLayout, HugeExtentsAndFactorsStayInRange) {
  in.c.paper.PaperFactor = 1e300;
  in.c.diagrams.DrawnExtent = Extent{0, 1e300, 0, std::nan("")};
  in.c.diagrams.DiagramNumber = 1;
  CloseDiagram(in.c);
  in.c.diagrams.DrawnExtent = Extent{0, 10, 0, 10};
  in.c.paper.RowHeight = 1e300;
  CloseDiagram(in.c);
  EXPECT_EQ(in.c.diagrams.DiagramCount, 2);
  EXPECT_GE(in.c.paper.PaperX, 0);
}

TEST_F(CommandLoopTest, NextDiagramInteractsFromTheTargetDiagramOn) {
  Run("N 1\n>missing\nN 6\n>missing\nN 7\n>missing\nN 8\n", {},
      [](Context& c) { c.run.TargetDiagram = 7; });
  // Include lines of diagrams below the target are skipped unread.
  EXPECT_EQ(in.device->errors.size(), 1u);
  EXPECT_EQ(CallsStartingWith(in, "Interaction"),
            (std::vector<std::string>{"Interaction 0", "Interaction 0"}));
}

TEST_F(CommandLoopTest, ResetDefaultsForADiagramAndForARun) {
  Run("D A 1 2\nN 1\nCF 2\nCA 30\nCO 1 1\nP.B\nPH 40\nP|+\nPF 3\nL 0 0 1 1\nTB caption\n");
  Context& c = in.c;
  ResetDefaults(c, 0);
  EXPECT_DOUBLE_EQ(c.unit.angle, 0);
  EXPECT_DOUBLE_EQ(c.unit.object.x, 0);
  EXPECT_DOUBLE_EQ(c.pen.PenFactor, 1);
  EXPECT_DOUBLE_EQ(c.paper.RowHeight, 0);
  EXPECT_EQ(c.captions.CaptionLineCount, 0);
  EXPECT_DOUBLE_EQ(c.diagrams.DrawnExtent.xmin, 1500);
  // Kept between diagrams.
  EXPECT_DOUBLE_EQ(c.unit.factor, 2);
  EXPECT_DOUBLE_EQ(c.paper.PaperFactor, 3);
  EXPECT_EQ(c.paper.WithFrame, 1);
  EXPECT_EQ(c.unit.points[0].defined, 1);
  EXPECT_EQ(in.device->calls.back(), "SetPenWidth 0.03");

  ResetDefaults(c, 1);
  EXPECT_DOUBLE_EQ(c.unit.factor, 1);
  EXPECT_DOUBLE_EQ(c.paper.PaperFactor, 2);
  EXPECT_EQ(c.paper.WithFrame, 0);
  EXPECT_EQ(c.unit.points[0].defined, 0);
  EXPECT_EQ(c.paper.PaperX, 9999);
  EXPECT_EQ(c.paper.PaperY, -10);
  EXPECT_EQ(c.paper.PageNumber, 1);
  EXPECT_EQ(c.diagrams.DiagramCount, 0);
  EXPECT_EQ(c.diagrams.DiagramSeen[1], 0);
  EXPECT_EQ(c.coordinates.units[3].defined, 0);
  EXPECT_DOUBLE_EQ(c.coordinates.units[3].unit.factor, 1);
  EXPECT_EQ(in.device->calls.back(), "StartDiagramGraphics");
}

TEST_F(CommandLoopTest, ARestartBringsBackTheCommandLineKeys) {
  Run("?UNDEF KEEP\n?DEFINE EXTRA\n", {"-def=KEEP"});
  ResetDefaults(in.c, 1);
  EXPECT_TRUE(in.c.ifdef.IfKeyPresent("KEEP"));
  EXPECT_TRUE(in.c.ifdef.IfKeyPresent("LANGISE"));
  EXPECT_FALSE(in.c.ifdef.IfKeyPresent("EXTRA"));
}

TEST_F(CommandLoopTest, ConditionsSelectLinesAndSeeEveryDirective) {
  const InterpreterRun run =
      Run("N 1\n"
          "?IFDEF NOTSET\n"
          "?IFDEF LANGISE\n"  // right after a false condition: still seen
          "L 1 1 1 1\n"
          "?ELSE\n"
          "L 2 2 2 2\n"
          "?IFEND\n"
          "?ELSE\n"
          "L 3 3 3 3\n"
          "?IFEND\n"
          "?IFNDEF NOTSET\n"
          "?IFEND\n"
          "L 4 4 4 4\n");
  EXPECT_TRUE(run.errors.empty());
  EXPECT_EQ(Lines(), (std::vector<std::string>{"DrawLine 3 3 3 3", "DrawLine 4 4 4 4"}));
}

TEST_F(CommandLoopTest, AnOpenConditionAtTheEndIsReported) {
  const InterpreterRun run = Run("N 1\n?IFDEF LANGISE\nL 0 0 1 1\n");
  EXPECT_EQ(Messages(run), (std::vector<std::string>{"IF still active on CloseIfDef"}));
}

TEST_F(CommandLoopTest, TheLessThanLineEndsTheFile) {
  const InterpreterRun run = Run("N 1\nL 0 0 1 1\n<\nL 5 5 6 6\n?IFDEF X\n");
  EXPECT_TRUE(run.errors.empty());
  EXPECT_EQ(Lines().size(), 1u);
}

// A device whose user presses a key once and asks for a restart.
class RestartingDevice : public RecordingDevice {
 public:
  using RecordingDevice::RecordingDevice;
  int KeyPressed() override { return keys_-- > 0; }
  void Interaction(int wait) override {
    RecordingDevice::Interaction(wait);
    if (wait == 1) c_.run.RestartRequested = 1;
  }

 private:
  int keys_ = 1;
};

TEST(CommandLoop, AKeyBetweenCommandsGivesTheInteractionAndARestartStopsTheRun) {
  TempDir dir;
  Interpreter in([](Context& c) { return std::make_unique<RestartingDevice>(c); });
  const std::string path =
      dir.Write("main.vek", std::string(kTestHeader) + "N 1\nL 0 0 1 1\nL 2 2 3 3\n?IFDEF X\n");
  const InterpreterRun run = in.Run(path);
  EXPECT_TRUE(run.errors.empty());  // stopped runs leave conditions alone
  EXPECT_EQ(CallsStartingWith(in, "DrawLine").size(), 0u);
  EXPECT_EQ(CallsStartingWith(in, "Interaction"),
            (std::vector<std::string>{"Interaction 1", "Interaction 0"}));

  // Polling is off for the PostScript device.
  Interpreter quiet([](Context& c) { return std::make_unique<RestartingDevice>(c); });
  quiet.Run(path, {}, [](Context& c) { c.run.NoKeyPolling = 1; });
  EXPECT_EQ(CallsStartingWith(quiet, "DrawLine").size(), 2u);
}

// SkipToDiagram on a file opened as an include would be.
class CommandLoopSkipToDiagram : public ::testing::Test {
 protected:
  void Open(const std::string& text) {
    in.Start({"main.vek"});
    file.name.Set(dir.Write("part.vek", text).c_str());
    file.stream = std::fopen(file.name.c_str(), "r");
    ASSERT_NE(file.stream, nullptr);
  }
  void TearDown() override {
    if (file.stream != nullptr) std::fclose(file.stream);
  }
  // Starts reading after the search; the first command line read.
  std::string FirstLine() {
    ResetDataStatus(in.c, file, file.name.c_str(), 1, 0);
    return file.line.c_str();
  }

  TempDir dir;
  Interpreter in;
  TextFile file;
};

TEST_F(CommandLoopSkipToDiagram, EmptyNameSkipsTheHeader) {
  Open("VekFile\nLevel=3\n  endofheader  \nEndOfHeader\nL 1 1 2 2\n");
  SkipToDiagram(in.c, file, "");
  EXPECT_EQ(file.lineNumber, 4);
  EXPECT_EQ(FirstLine(), "L 1 1 2 2  ");
  EXPECT_EQ(file.lineNumber, 5);
}

TEST_F(CommandLoopSkipToDiagram, WithoutHeaderEndTheFileYieldsNothing) {
  Open("VekFile\nL 1 1 2 2\n");
  SkipToDiagram(in.c, file, "");
  FirstLine();
  EXPECT_EQ(EofData(file), 1);
  EXPECT_TRUE(in.device->errors.empty());
}

TEST_F(CommandLoopSkipToDiagram, NameFindsTheSubdiagramInAnyCase) {
  Open("EndOfHeader\n<first\nL 0 0 0 0\n<\n  <Second, more\n< second extra\nL 1 1 2 2\n<\n");
  SkipToDiagram(in.c, file, "SECOND");
  EXPECT_EQ(file.lineNumber, 6);
  EXPECT_EQ(FirstLine(), "L 1 1 2 2  ");
}

TEST_F(CommandLoopSkipToDiagram, AMissingSubdiagramIsReported) {
  Open("EndOfHeader\n<first\nL 0 0 0 0\n");
  SkipToDiagram(in.c, file, "nine");
  ASSERT_EQ(in.device->errors.size(), 1u);
  EXPECT_NE(in.device->errors[0].find("Subdiagram nine not found on " + dir.path() + "/part.vek"),
            std::string::npos);
  FirstLine();
  EXPECT_EQ(EofData(file), 1);
}

// Every message a description can cause names the line of the command it
// concerns, even where the command's reading has looked past the end of
// that line (a rest-of-line argument, an optional argument, blanks that
// lead on to the next line). The message's line is the last of `lines`;
// a plain line follows it, so a message that names the next line shows.
TEST_F(CommandLoopTest, EveryMessageNamesTheLineOfItsCommand) {
  struct Case {
    const char* lines;
    const char* message;
    // Lines after the one in error that bring the run back to order.
    const char* after = "";
  };
  const std::string longLine = "[" + std::string(245, 'x') + "]\n";
  const std::string nest = [] {
    std::string text;
    for (int i = 0; i < 11; ++i) text += "?IFNDEF K\n";
    return text;
  }();
  const std::string unnest = [] {
    std::string text;
    for (int i = 0; i < 11; ++i) text += "?IFEND\n";
    return text;
  }();
  const Case cases[] = {
      // The reader
      // Named on the line before the long one, which the message calls next.
      {"L 0 0 1 1\n", "Next line counts more than 240 characters", longLine.c_str()},
      {"L 0 0 .Q\n", "Point Q not (yet) defined"},
      {"L 0 0 .1\n", "Point selector (=1) should be a letter"},
      {"L 0 0 1 #A\n", "X or Y missing in number selection (=.A)"},
      {"L 0 0 1 #\n", "Number selection should be: .<letter><x|y>"},
      {"L 0 0 1 #QX\n", "Point Q not (yet) defined"},
      {"L 0 0 1 x\n", "Real number expected"},
      {"L 0 0 1 4000\n", "Y coordinate>3300"},
      {"L 0 0 1 -4000\n", "Y coordinate<-3300"},
      {"FC x\n", "Integer number expected"},
      // Keyword directives
      {"?IFEND\n", "IF not (yet) active on ENDIF"},
      {"?ELSE\n", "IF not (yet) active on ELSE"},
      {"?IFDEF\n", "No keyword found", "?IFEND\n"},
      {"?FOO K\n", "Directive not permitted: FOO"},
      {"?IFDEF K\n?ELSE\n?ELSE\n", "Second ELSE for same IF", "?IFEND\n"},
      {nest.c_str(), "Maximum nest level for IF is 10", unnest.c_str()},
      // Left open at the end of the file: named on its directive's line.
      {"?IFDEF K\n", "IF still active on CloseIfDef", "?IFDEF J\n?IFEND\n"},
      // The command loop and diagrams
      {"x 1\n", "X is not a correct command"},
      {"N 0\n", "Diagram 0  not permitted"},
      {"N 99999\n", "Diagram 99999  not permitted"},
      {";L x\n", "Integer number expected"},
      // Includes and macros
      {">parts/part nosuch\n", "Subdiagram nosuch not found on <dir>/parts/part.vek"},
      {">parts/missing\n", "File <<dir>/parts/missing.vek> not found"},
      {">main\n", "Can't include file in itself: <dir>/main.vek"},
      {"MQ\n", "Macro Q not defined"},
      // A subdiagram that includes itself ends at the nesting bound, on the
      // innermost include line.
      {">= a\nL 0 0 1 1\n<a\n>= a\n", "Include and macro nesting deeper than 64 levels", "<\n"},
      {"M1\n", "Macro command (M1)  not permitted"},
      {"M+A\nL 0 0 1 1\nM=\nMA(B\n", "Macro call: parameter list not closed with a )"},
      {"MA x\n", "Macro A not defined"},
      // The body runs to the end of the file.
      {"M+B\n", "Macro definition of macrofile B not closed"},
      // Points
      {"D/A 1 1 0\n", "PointCommand: division by zero"},
      {"DW 1\n", "Point selector for Wipe (=1) should be a letter or an asterisk (*)"},
      {"DQA 1 1\n", "PointCommand: Q is unknown operator"},
      {"DRQA 1 1\n", "PointCommand: RQ  not permitted"},
      {"D 1 1 1\n", "Point selector (=1) should be a letter"},
      {"DXA 0 0 1 0 0 1 1 1\n", "PointCrossLines: Lines are parallel"},
      // Coordinate systems, units, paper and pen
      {"CQ\n", "Coordinate system command (Q)  not permitted"},
      {"CMQ\n", "Character Q in Coordinate system command  not permitted"},
      {"CPZ 0 0 0\n", "Projection command (=PZ 0 0 0)  not permitted"},
      {"CPQ\n", "Projection command (=Q)  not permitted"},
      {"US 99\n", "Unit number (99) not permitted"},
      {"UR 5\n", "Unit 5 is never saved"},
      {"UQ\n", "UnitCommand (Q) not permitted"},
      {"PQ\n", "Paper layout command (=Q)  not permitted"},
      {"PD 0.01\n", "DeltaD < 0.1  not permitted"},
      {"PD 5\n", "DeltaD > 1  not permitted"},
      {"P.Q\n", "Penwidth command (=Q)  not permitted"},
      // Drawing
      {"LX 0 0 1 1\n", "Line style (X)  not permitted"},
      {"BX 0 0 1 1 2 2 3 3\n", "BezierCurve style (X)  not permitted"},
      {"AQ 0 0 1 1 1\n", "Attribute for curved line (Q)  not permitted"},
      {"A 0 0 1 1 9\n", "Curvature should be between -4 and +4"},
      {"FQ\n", "Fill code (Q) not permitted"},
      {"FC 9\n", "FillColor must be in range 0..7"},
      {"FS\nL 0 0 1 1\nSE 0 0 1 1\n", "PolyLine not closed before drawing Symbol", "FB\n"},
      {"TX 1 1\n", "Text style (X)  not permitted"},
      // Symbols
      {"SRX 0 0 1 1\n", "SymbolRepeatArrow symbol: X  not permitted"},
      {"SZX 0 0 1 1\n", "ZigZag fold: X  not permitted"},
      {"SS 1 1 1 1\n",
       "Distance between points (1.000000 1.000000) and (1.000000 1.000000) is too small"},
      {"SQ\n", "Q is unknown symbol command"},
      {"SQ 2 3\n", "Q is unknown symbol command"},
  };
  dir.Write("parts/part.vek", std::string(kTestHeader) + "<sub\nL 0 0 1 1\n<\n");
  for (const Case& test : cases) {
    SCOPED_TRACE(test.lines);
    const int before = 7;  // the header and "N 1"
    const int line = before + static_cast<int>(std::count(
                                  test.lines, test.lines + std::strlen(test.lines), '\n'));
    Interpreter run;
    const InterpreterRun result = run.Run(dir.Write(
        "main.vek", std::string(kTestHeader) + "N 1\n" + test.lines + test.after + "L 0 0 1 1\n"));
    const std::string expected = test.message;
    bool found = false;
    for (const std::string& error : result.errors) {
      found = found || error.substr(error.find(": ") + 2) == expected;
      EXPECT_EQ(error.rfind("line " + std::to_string(line) + " ", 0), 0u) << error;
    }
    EXPECT_TRUE(found) << expected << "\n" << run.device->Log();
  }
}

TEST(CommandLoop, GoldenRuns) {
  const std::filesystem::path data = std::filesystem::path(VEK_TEST_DATA) / "interpreter";
  std::vector<std::filesystem::path> descriptions;
  for (const auto& entry : std::filesystem::directory_iterator(data)) {
    if (entry.path().extension() == ".vek") descriptions.push_back(entry.path());
  }
  std::sort(descriptions.begin(), descriptions.end());
  ASSERT_FALSE(descriptions.empty()) << "no golden descriptions in " << data;
  const char* update = std::getenv("VEK_UPDATE_GOLDEN");
  const bool updating = update != nullptr && std::string(update) == "1";
  for (const std::filesystem::path& description : descriptions) {
    SCOPED_TRACE(description.filename().string());
    Interpreter in;
    const std::string actual =
        in.Run(description.string(), testing::ArgsFromHeader(description.string())).Golden();
    std::filesystem::path expectedPath = description;
    expectedPath.replace_extension(".calls");
    if (updating) {
      std::ofstream(expectedPath, std::ios::binary) << actual;
      continue;
    }
    EXPECT_EQ(actual, testing::ReadWholeFile(expectedPath.string()))
        << "regenerate with VEK_UPDATE_GOLDEN=1 if the change is intended";
  }
}

}  // namespace
}  // namespace vek
