/*
 * Runs the status dump and the closing statistics on a hand-filled context and compares the text
 * they produce, character for character in most places. A dump goes to a file in a temporary
 * directory, which the tests read back whole. Statistics and error reports go through the device,
 * and a recording device keeps them as call strings from which the shown lines are recovered. The
 * fixture's context is shared by the code under test and the device, so a test sets its fields
 * first, runs the function and then looks at the file or at the recorded calls.
 */
#include "device/status_dump.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "device/recording_device.h"
#include "state/state.h"
#include "tests/support/interpreter_fixture.h"

namespace vek {
namespace {

using testing::ReadWholeFile;
using testing::TempDir;

class StatusDump : public ::testing::Test {
 protected:
  // The getenv stub finds no variable, so settings on the machine running the tests cannot change
  // the expected text. File, model and page values are set after the initialisation, so they are
  // the ones in force when a test starts.
  StatusDump() {
    c.io.getenv = [](const char*) -> const char* { return nullptr; };
    c.program.ProgramName.Set("VekToPs");
    c.device = &dev;
    InitializeVekLProc(c, 0, nullptr);
    // The dump file name is short and relative, as the programs give it.
    previousDirectory = std::filesystem::current_path();
    // The working directory belongs to the whole process, so it is saved first and put back by the
    // destructor, whose body runs before the member dir is destroyed.
    std::filesystem::current_path(dir.path());
    c.statistics.DumpFileName.Set("vektops_.dmp");
    c.files.mainFile.name.Set("crane.vek");
    c.header.ModelName.Set("Crane");
    c.paper.PageNumber = 1;
  }

  ~StatusDump() override { std::filesystem::current_path(previousDirectory); }

  // One dump as DumpStatus makes it; the whole dump file afterwards.
  std::string Dump() {
    // A failed open is recorded without stopping here, because a fatal gtest assertion cannot be
    // used in a function that returns a value. The result is the whole file, so a second call
    // returns both dumps.
    std::FILE* file = DumpFileStart(c);
    EXPECT_NE(file, nullptr);
    if (file != nullptr) std::fclose(file);
    return ReadWholeFile(c.statistics.DumpFileName.c_str());
  }

  // The ShowTextLine texts, in order.
  std::vector<std::string> Shown() const {
    std::vector<std::string> lines;
    const std::string prefix = "ShowTextLine \"";
    for (const std::string& call : dev.calls) {
      if (call.rfind(prefix, 0) == 0) {
        // Cuts off the 14-character prefix and the closing quote: a call of 18 characters leaves a
        // text of 3.
        lines.push_back(call.substr(prefix.size(), call.size() - prefix.size() - 1));
      }
    }
    return lines;
  }

  void SeeDiagrams(std::initializer_list<int> numbers) {
    for (int n : numbers) {
      // Tested before the mark is set, so only a repeat counts as double: {1, 2, 2, 4} marks 2
      // twice, leaves 3 unseen and ends with DiagramNumber 4.
      if (c.diagrams.DiagramSeen[n]) c.diagrams.DiagramSeenTwice[n] = 1;
      c.diagrams.DiagramSeen[n] = 1;
      c.diagrams.DiagramNumber = static_cast<int16_t>(n);
    }
  }

  // Must stay ahead of dev, which is constructed from it; members are built in declaration order.
  Context c;
  RecordingDevice dev{c};
  TempDir dir;
  std::filesystem::path previousDirectory;
};

TEST_F(StatusDump, FirstDumpStartsTheFileLaterOnesAppend) {
  // The leftover text must be gone after the first dump, which is expected at the very start of
  // the file.
  dir.Write("vektops_.dmp", "from an earlier run\n");
  c.files.mainFile.lineNumber = 12;
  c.files.mainFile.position = 3;
  c.files.mainFile.line.Set("LV .A .B  ");
  c.diagrams.DiagramNumber = 4;
  c.paper.PaperX = 712;
  c.paper.PaperY = 538;
  c.paper.PaperFactor = 2;
  const std::string first = Dump();
  EXPECT_EQ(first.rfind("Program: VekToPs   19990701   4.10\n"
                        "File: crane.vek\n"
                        "\n====== Dump 1 ==========================\n"
                        "Position in file:    line 12   position 3\n"
                        "Actual line: LV .A .B  \n"
                        "Diagram 4     Page 1\n"
                        "PaperX 712     PaperY 538    PaperFactor: 2.000\n"
                        "\n"
                        "Environment of unit   0",
                        0),
            0u)
      << first;
  const std::string both = Dump();
  EXPECT_EQ(both.rfind(first, 0), 0u);
  const std::string second = both.substr(first.size());
  EXPECT_EQ(second.rfind("\n====== Dump 2 ==========================\n", 0), 0u) << second;
  EXPECT_EQ(second.find("Program:"), std::string::npos);
}

TEST_F(StatusDump, UnitBlocks) {
  c.unit.points[0] = {1, 2, 1};
  c.unit.fillcolor = 2;
  c.unit.margin = {1, 0.5};
  const std::string dump = Dump();
  const std::string unit0 =
      "Environment of unit   0 -------------------  defined\n"
      "   angle=0.00000   factor=1.00000   mirror=0.00000   fillcolor=2\n"
      "              margin          object           delta\n"
      "   x         1.00000         0.00000         0.00000\n"
      "   y         0.50000         0.00000         0.00000\n"
      "Projection matrix:\n"
      "        1.00000        0.00000\n"
      "        0.00000        1.00000\n"
      "        0.00000        0.00000\n"
      "   Point[A]= (   1.000,   2.000)\n"
      "\n"
      "Environment of unit   1 -------------------  NOT defined\n"
      "Environment of unit   2 -------------------  NOT defined\n";
  EXPECT_NE(dump.find(unit0), std::string::npos) << dump;

  // In test mode an undefined unit prints its values too. The first dump is cut off by its length,
  // since the file holds both.
  c.io.TestMode = 1;
  const std::string testDump = Dump().substr(dump.size());
  EXPECT_NE(testDump.find("Environment of unit   1 -------------------  NOT defined\n"
                          "   angle="),
            std::string::npos);
}

TEST_F(StatusDump, KeywordsAndDiagramTable) {
  c.ifdef.IfDefAddKeys("DUTCH");
  c.diagrams.DiagramCount = 1;
  c.diagrams.DiagramTable[0].lines = 2;
  // The lengths print as whole numbers, 7.4 as 7 and 9.6 as 10, while 121.9999 prints as 122.00.
  // Row 0 shows only lines and length.
  c.diagrams.DiagramTable[0].len = 7.4;
  DiagramRecord& d = c.diagrams.DiagramTable[1];
  d.page = 1;
  d.x = 0;
  d.y = 538;
  d.wdt = 200;
  d.hgt = 196;
  d.xmin = 23;
  d.xmax = 121.9999;
  d.ymin = 370;
  d.ymax = 468.9999;
  d.lines = 2;
  d.len = 9.6;
  c.statistics.MaxTextLineLength = 27;
  const std::string dump = Dump();
  const std::string tail =
      "\nKeywords for IF:\n\n   " + std::string(c.ifdef.IfDefKeyString()) +
      "\n"
      "\nDiagrams:\n"
      ".       d  page      x    y    wdt  hgt      xmin/max      ymin/max  lines len\n"
      ".       0                                                                2   7\n"
      ".       1     1      0  538    200  196  23.00 122.00 370.00 469.00      2  10\n"
      "\nMaximum used:\n"
      "   StrLength of a text line: 27\n";
  // Without this check a shorter dump would make the unsigned subtraction below wrap around.
  ASSERT_GE(dump.size(), tail.size());
  EXPECT_EQ(dump.substr(dump.size() - tail.size()), tail);
}

TEST_F(StatusDump, NoKeywords) {
  EXPECT_NE(Dump().find("\nKeywords for IF:\n\n   no keywords defined\n"), std::string::npos);
}

TEST_F(StatusDump, DumpFileThatCannotBeOpenedIsReported) {
  c.statistics.DumpFileName.Set("nodir/x.dmp");
  EXPECT_EQ(DumpFileStart(c), nullptr);
  EXPECT_EQ(Shown(),
            std::vector<std::string>{"Can't open dump file nodir/x.dmp: No such file or directory"});
}

// A dump that does not reach the disk whole says so (/dev/full is a disk
// that is always full).
TEST_F(StatusDump, DumpThatCannotBeWrittenIsReported) {
  // Opening succeeds and the failure shows up only once data is written out, so the report is
  // expected after DumpFileFinish.
  c.statistics.DumpFileName.Set("/dev/full");
  std::FILE* file = DumpFileStart(c);
  ASSERT_NE(file, nullptr);
  DumpFileFinish(c, file);
  EXPECT_EQ(Shown(), std::vector<std::string>{
                         "Can't write dump file /dev/full: No space left on device"});
}

TEST_F(StatusDump, StatisticsNameDoubleAndMissingDiagrams) {
  SeeDiagrams({1, 2, 2, 4});
  ShowStatistics(c);
  const std::vector<std::string> expected = {
      "File:  crane.vek",
      "Model: Crane",
      "",
      "         4 is last diagram",
      "      2 double drawn",
      "      3 not used",
      "         1 pages with diagrams",
      "           Textlanguage selector is E",
  };
  EXPECT_EQ(Shown(), expected);
}

TEST_F(StatusDump, StatisticsWithoutDiagrams) {
  ShowStatistics(c);
  const std::vector<std::string> shown = Shown();
  // Two lines fewer than with gaps and repeats: an empty set prints no line at all.
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(shown[3], "         0 is last diagram");
  EXPECT_EQ(shown[4], "         1 pages with diagrams");
}

TEST_F(StatusDump, LongSetsContinueOnANewLine) {
  std::string fifteen;
  // Each number takes four columns, and ShowInSet puts three blanks before a line.
  for (int i = 1; i <= 15; ++i) fifteen += (i < 10 ? "   " : "  ") + std::to_string(i);
  c.diagrams.DiagramNumber = 15;
  ShowInSet(c, c.diagrams.DiagramSeen.data(), 0, "not used");
  EXPECT_EQ(Shown(), std::vector<std::string>{"   " + fifteen + " not used"});

  dev.calls.clear();
  // A negative number counts by its size, so 16 is the last diagram. Fifteen numbers fill a line,
  // and the sixteenth moves to a new one together with the label.
  c.diagrams.DiagramNumber = -16;
  ShowInSet(c, c.diagrams.DiagramSeen.data(), 0, "not used");
  const std::vector<std::string> expected = {"   " + fifteen, "     16 not used"};
  EXPECT_EQ(Shown(), expected);
}

}  // namespace
}  // namespace vek
