/*
 * Checks the page device that turns drawing calls in description units into PostScript lines,
 * together with its error reports and console progress. The fixture joins a context, a device and
 * an in-memory console; a test sets fields of the context, calls the device, and reads the outcome
 * from the writer's line buffer, the context or the console text. Only the error limit test opens
 * a document, so elsewhere the lines stay in the buffer. Buffered lines, drawn extent, polygon
 * points and the error count carry over from call to call within a test, while gtest builds a new
 * fixture for the next one.
 */
#include "postscript/postscript_device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "state/state.h"
#include "support/prog_io.h"
#include "tests/support/test_support.h"

namespace {

using vek::testing::ReadWholeFile;
using vek::testing::TempDir;

// A device at the start-of-diagram settings: margin (1.0, 0.5), factor 1,
// so that the description point (0, 0) is the page point (24, 467).
class PostScriptDevice : public ::testing::Test {
 protected:
  PostScriptDevice() {
    // Finds no variable at all, so the environment of the machine running the tests cannot change
    // a result.
    c.io.getenv = [](const char*) -> const char* { return nullptr; };
    c.io.out = console.stream();
    c.program.ProgramName.Set("VekToPs");
    c.device = &dev;
    dev.InitializeVekLXxxx(0, nullptr);
    c.unit.margin = {1.0, 0.5};
    c.unit.factor = 1;
    c.paper.PaperFactor = 2;
    c.pen.PenWidth = 0.03;
    c.pen.PenFactor = 1;
    // Starts from the empty extent, so that the limits a test reads come from its own drawing
    // alone.
    c.diagrams.DrawnExtent = vek::Extent{};
    // Takes the pen from the context, so it has to follow the two pen fields above.
    dev.SetPenWidth();
  }
  // Runs before the members are destroyed, so a document left open by a failed test is dropped
  // while device and context still exist.
  ~PostScriptDevice() override { dev.writer().PsRemoveFile(); }

  std::string Console() { return console.Text(); }

  // Buffered drawing lines without the line-width lines.
  std::vector<std::string> Lines() const {
    // A width line appears only when the width has to be written, so leaving it out lets a test
    // compare its drawing without regard to what was drawn before.
    std::vector<std::string> lines;
    for (const std::string& line : dev.writer().BufferedLines()) {
      if (line.find("SLW") == std::string::npos) lines.push_back(line);
    }
    return lines;
  }

  // The axis is given as twice its page x, which makes reflection a plain subtraction: with 144, x
  // = 24 goes to 144 - 24 = 120. Polygon points are kept in tenths of a page unit and need the
  // axis ten times as large, 1440 here; that product has to fit in int16_t.
  void Mirror(int16_t axisX2) {
    c.unit.MirrorOn = 1;
    c.coordinates.MirrorPageX2 = axisX2;
    c.unit.MirrorPageX20 = static_cast<int16_t>(10 * axisX2);
  }

  vek::Context c;
  // Built on c, which must therefore stay declared before it.
  vek::PostScriptDevice dev{c};
  vek::testing::ConsoleCapture console;
};

TEST_F(PostScriptDevice, InitializationSetsTheConverterDefaults) {
  EXPECT_EQ(c.run.NoKeyPolling, 1);
  EXPECT_EQ(c.unit.fillcolor, 2);
  EXPECT_EQ(dev.KeyPressed(), 0);
}

TEST_F(PostScriptDevice, StyledLinesFitTheirDashesToTheLength) {
  enum Style { kValley, kMountain, kDotted };
  struct Case {
    Style style;
    double factor, length;
    const char* line;
  } cases[] = {
      // k = Round(0.649 / 0.7) = 1: three pieces.
      {kValley, 1, 1.0, "24.0 467.0 48.0 467.0 [8.00 8.00 ] DSL"},
      // k = Round(1.649 / 0.7) = 2: five pieces.
      {kValley, 1, 2.0, "24.0 467.0 72.0 467.0 [9.60 9.60 ] DSL"},
      {kValley, 2, 1.0, "24.0 467.0 72.0 467.0 [16.00 16.00 ] DSL"},
      // d = 25 / 3: long dash, gap, dot, gap.
      {kMountain, 1, 1.0, "24.0 467.0 48.0 467.0 [7.33 4.17 1.00 4.17 ] DSL"},
      // n = Round(2.05) = 2, raised to 3: four dots 23 / 3 apart.
      {kDotted, 1, 1.0, "24.0 467.0 48.0 467.0 [1.00 6.67 ] DSL"},
  };
  for (const Case& test : cases) {
    c.unit.factor = test.factor;
    // With no document open this just empties the buffer, so that each case sees its own line
    // only.
    dev.writer().Ps_CopyBuffer();
    switch (test.style) {
      case kValley:
        dev.DrawValleyFold(0, 0, test.length, 0, 0.35, test.length);
        break;
      case kMountain:
        dev.DrawMountainFold(0, 0, test.length, 0, 0.35, test.length);
        break;
      case kDotted:
        dev.DrawDottedLine(0, 0, test.length, 0, 0.35, test.length);
        break;
    }
    EXPECT_EQ(Lines(), std::vector<std::string>{test.line}) << test.style << " " << test.length;
  }
}

// A zero, infinite, huge or undefined dash argument must neither lose the line nor put "inf" or
// "nan" into it, since PostScript cannot read those as numbers.
TEST_F(PostScriptDevice, AbsurdDashArgumentsStillGiveOneLine) {
  const double inf = std::numeric_limits<double>::infinity();
  dev.DrawValleyFold(0, 0, 1, 0, 0, 1);
  dev.DrawMountainFold(0, 0, 1, 0, std::nan(""), inf);
  dev.DrawDottedLine(0, 0, 1, 0, 0, 1e300);
  dev.DrawBezierCurve(0, 0, 1, 1, 2, 1, 3, 0, 0, 1);
  ASSERT_EQ(Lines().size(), 4u);
  for (const std::string& line : Lines()) {
    EXPECT_EQ(line.find("inf"), std::string::npos) << line;
    EXPECT_EQ(line.find("nan"), std::string::npos) << line;
  }
}

// While a polygon is open, the curve goes into the point buffer instead of being written. Its two
// control points are marked 'B' and its ends ' ', which DrawPolyPoints turns into a single C
// operator. The buffer counts from 1, so entries 1 to 4 are in use.
TEST_F(PostScriptDevice, BezierInAPolygonBecomesACurveSegment) {
  dev.InitPoly("test");
  dev.DrawBezierCurve(0, 0, 1, 1, 2, 1, 3, 0, 0.35, 1);
  ASSERT_EQ(c.polygon.PolygonCount, 4);
  EXPECT_EQ(std::string() + c.polygon.PolygonBuffer[1].kind + c.polygon.PolygonBuffer[2].kind +
                c.polygon.PolygonBuffer[3].kind + c.polygon.PolygonBuffer[4].kind,
            " BB ");
  EXPECT_EQ(dev.DrawPolyPoints(3, 1, 1), 4);
  EXPECT_EQ(Lines(), std::vector<std::string>{
                         "24.0 467.0 NPMT 48.0 443.0 72.0 443.0 96.0 467.0 C closepath 0.500 "
                         "GRAY FD"});
  // Drawing closes and empties the polygon, while the statistics keep the largest count met.
  EXPECT_EQ(c.polygon.PolygonOpen, 0);
  EXPECT_EQ(c.polygon.PolygonCount, 0);
  EXPECT_EQ(c.statistics.MaxPolygonPoints, 4);
}

// Repeated points are normally dropped, but a curve needs all four of its points: losing the end
// here would leave C one point short.
TEST_F(PostScriptDevice, CurveEndingOnItsControlPointKeepsItsEnd) {
  dev.InitPoly("test");
  dev.DrawBezierCurve(0, 0, 1, 1, 2, 1, 2, 1, 0.35, 0);
  EXPECT_EQ(c.polygon.PolygonCount, 4);
}

TEST_F(PostScriptDevice, BezierOutsideAPolygonIsOneCurveWithItsWholeExtent) {
  dev.DrawBezierCurve(0, 0, 0, 4, 4, 4, 4, 0, 0.35, 0);
  dev.DrawBezierCurve(0, 0, 0, 4, 4, 4, 4, 0, 0.35, 1);
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "24.0 467.0 NPMT 24.0 371.0 120.0 371.0 120.0 467.0 [] BS");
  // Only the start is compared, because the gap between the dots depends on the length of the
  // curve.
  EXPECT_EQ(lines[1].rfind("24.0 467.0 NPMT 24.0 371.0 120.0 371.0 120.0 467.0 [1.00 ", 0), 0u);
  // The curve rises to y = 3 halfway: page y 479 - 3.5 x 24 = 395.
  EXPECT_NEAR(c.diagrams.DrawnExtent.ymin, 395, 0.5);
  // Page y falls as description y rises, so the two ends at y = 0 give the largest page y.
  EXPECT_EQ(c.diagrams.DrawnExtent.ymax, 467);
}

TEST_F(PostScriptDevice, SingleCharactersAreCentred) {
  EXPECT_EQ(dev.DrawString(0, 0, "X", 0), 0);
  // 14.5 / PaperFactor to the left, 20 / PaperFactor below.
  EXPECT_EQ(c.diagrams.DrawnExtent.xmin, 24 - 7.25);
  EXPECT_EQ(c.diagrams.DrawnExtent.ymax, 467 + 10);
  // Two characters are not centred: they start at the point itself, and the last argument picks
  // the bold font.
  dev.DrawString(0, 0, "XY", 1);
  const std::vector<std::string> expected = {"SF 17 477 moveto (X) SH",
                                             "SFB 24 467 moveto (XY) SH"};
  EXPECT_EQ(Lines(), expected);
}

// The extent must keep its empty values, a minimum of 1500 and a maximum of 0, or blank text would
// enlarge the diagram.
TEST_F(PostScriptDevice, EmptyTextDrawsNothing) {
  dev.DrawString(1, 1, "", 0);
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(c.diagrams.DrawnExtent.xmin, 1500);
  EXPECT_EQ(c.diagrams.DrawnExtent.ymax, 0);
}

// Each item is followed at once by its reflection about 144 / 2 = 72. The polygon is written as
// two complete paths, not as one path with twice the points.
TEST_F(PostScriptDevice, MirrorWritesEverythingTwice) {
  Mirror(144);
  dev.DrawLine(0, 0, 1, 0);
  dev.InitPoly("test");
  dev.PointToPoly(0, 0, ' ');
  dev.PointToPoly(1, 0, ' ');
  dev.PointToPoly(0, 1, ' ');
  dev.DrawPolyPoints(1, 0, 1);
  dev.DrawString(0, 0, "Q", 0);
  const std::vector<std::string> expected = {
      "24.0 467.0 48.0 467.0 LS",
      "120.0 467.0 96.0 467.0 LS",
      "24.0 467.0 NPMT 48.0 467.0 LT 24.0 443.0 LT closepath 0.000 GRAY F",
      "120.0 467.0 NPMT 96.0 467.0 LT 120.0 443.0 LT closepath 0.000 GRAY F",
      "SF 17 477 moveto (Q) SH",
      // The text is not mirrored, only its place: 144 - 16.75 - 14.5.
      "SF 113 477 moveto (Q) SH",
  };
  EXPECT_EQ(Lines(), expected);
}

TEST_F(PostScriptDevice, PolygonDropsRepeatsAndPointsBeyondItsCapacity) {
  // No InitPoly is needed first: the first point opens the polygon itself.
  dev.PointToPoly(0, 0, ' ');
  dev.PointToPoly(0.001, 0, ' ');  // the same tenth of a page unit
  EXPECT_EQ(c.polygon.PolygonCount, 1);
  EXPECT_EQ(c.polygon.PolygonOpen, 1);
  // Steps of 0.01 are 0.24 page units, more than a tenth, so none of these points counts as a
  // repeat. With the point already stored, the loop offers one more than fits, and the surplus is
  // dropped without an error.
  for (int i = 1; i <= vek::kPolygonCapacity; ++i) dev.PointToPoly(i * 0.01, 0, ' ');
  EXPECT_EQ(c.polygon.PolygonCount, vek::kPolygonCapacity);
  EXPECT_EQ(dev.DrawPolyPoints(0, 1, 0), vek::kPolygonCapacity);
  EXPECT_EQ(dev.ErrorCount, 0);
}

// Both faults are counted and reported, yet output goes on: colour 9 falls back to the blue of
// code 2, and a polygon of one point is written as a bare stroke although a closed, filled one was
// asked for.
TEST_F(PostScriptDevice, ShortPolylinesAndBadColoursAreReported) {
  c.reader.source.lineText.Set("FC 9");
  dev.SetFillColor(9);
  EXPECT_EQ(dev.writer().BufferedLines().back(), "0.0000 0.0000 1.0000 COLOR");
  dev.PointToPoly(0, 0, ' ');
  dev.DrawPolyPoints(4, 1, 1);
  EXPECT_EQ(dev.ErrorCount, 2);
  const std::string console = Console();
  EXPECT_NE(console.find(">> FillColor must be in range 0..7\n"), std::string::npos);
  EXPECT_NE(console.find(">> PolyLine with length 1\n"), std::string::npos);
  EXPECT_EQ(dev.writer().BufferedLines().back(), "24.0 467.0 NPMT  stroke");
}

TEST_F(PostScriptDevice, ErrorLineIsShownAroundThePosition) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += static_cast<char>('0' + i % 10);
  c.reader.source.fileName.Set("crane.vek");
  c.reader.source.lineText.Set(text.c_str());
  c.reader.source.lineNumber = 7;
  c.reader.source.command = 'L';
  c.reader.source.subCommand = 'V';
  struct Case {
    int16_t position;
    std::string shown;
  } cases[] = {
      // 95 and 75 exceed 60, 55 does not: 40 characters go.
      {95, text.substr(40)},
      {60, text.substr(0, 76)},
  };
  for (const Case& test : cases) {
    c.reader.source.position = test.position;
    // The console text keeps growing, so only what comes after this size belongs to the report
    // being tested.
    const size_t before = Console().size();
    vek::ReportError(c, "Bad %s", "thing");
    // The return, 69 blanks and second return wipe a progress line before the report is printed
    // over it.
    const std::string expected = "\r" + std::string(69, ' ') + "\a\r" +
                                 "==>> Error on line 7, char " + std::to_string(test.position) +
                                 ", in crane.vek\n<" + test.shown +
                                 ">\n   Command L V >> Bad thing\n";
    EXPECT_EQ(Console().substr(before), expected);
  }
  // Bytes of the description that would steer the terminal are shown
  // escaped, in the line, the command letter and the message alike.
  c.reader.source.lineText.Set("\033]0;title\a\033[2J  ");
  c.reader.source.position = 0;
  c.reader.source.command = '\033';
  c.reader.source.subCommand = ' ';
  const size_t before = Console().size();
  vek::ReportError(c, "%c is not a correct command", '\033');
  EXPECT_EQ(Console().substr(before),
            "\r" + std::string(69, ' ') + "\a\r==>> Error on line 7, char 0, in crane.vek\n"
            "<\\033]0;title\\007\\033[2J  >\n"
            "   Command \\033   >> \\033 is not a correct command\n");
}

// Five errors are allowed, so the document is still open after the loop; the sixth throws
// ProgramExit with status 1. The unfinished document goes and the model.ps that was there before
// keeps its content.
TEST_F(PostScriptDevice, SixthErrorEndsTheConversionWithoutADocument) {
  TempDir dir;
  dir.Write("model.ps", "previous\n");
  dev.OpenDocument((dir.path() + "/model.vek").c_str());
  for (int i = 0; i < vek::PostScriptDevice::kMaxErrors; ++i) vek::ReportError(c, "error %d", i);
  EXPECT_TRUE(dev.writer().IsOpen());
  try {
    vek::ReportError(c, "the sixth");
    FAIL() << "no exit";
  } catch (const vek::ProgramExit& exit) {
    EXPECT_EQ(exit.status, 1);
  }
  const std::string console = Console();
  EXPECT_NE(console.find(">> the sixth\nMore than 5 errors found; conversion aborted\n"),
            std::string::npos);
  EXPECT_FALSE(dev.writer().IsOpen());
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    files.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(files, std::vector<std::string>{"model.ps"});
  EXPECT_EQ(ReadWholeFile(dir.path() + "/model.ps"), "previous\n");
}

TEST_F(PostScriptDevice, EmptyMessageIsNotReported) {
  dev.ReportError("");
  EXPECT_EQ(dev.ErrorCount, 0);
  EXPECT_EQ(Console(), "");
}

// Each line moves the paper position down by 50, from 40 to 140. The heading uses entry 0 of the
// diagram table, and its len must follow the longer first line, not the last one added.
TEST_F(PostScriptDevice, HeaderLinesAdvanceThePaperPosition) {
  c.paper.PaperY = 40;
  dev.NextHeaderLine("Fold in half");
  dev.NextHeaderLine("W");
  EXPECT_EQ(c.paper.PaperY, 140);
  const vek::DiagramRecord& heading = c.diagrams.DiagramTable[0];
  EXPECT_EQ(heading.lines, 2);
  EXPECT_DOUBLE_EQ(vek::CaptionLineLength(c, 0, 2), 20.7 * 0.062);
  EXPECT_GT(heading.len, vek::CaptionLineLength(c, 0, 2));
}

// Carriage returns let each message overwrite the one before, and the newline comes only with the
// final line. Page and position in that line come from the table entry that DiagramCount selects,
// not from the arguments of the call.
TEST_F(PostScriptDevice, ConsoleKeepsOneLinePerDiagram) {
  c.diagrams.DiagramNumber = 12;
  c.diagrams.DiagramSuffix = 'A';
  dev.ShowNumberInDiagram();
  c.diagrams.DiagramCount = 1;
  c.diagrams.DiagramTable[1].label.Set(" 12A");
  c.diagrams.DiagramTable[1].page = 2;
  c.diagrams.DiagramTable[1].x = 712;
  c.diagrams.DiagramTable[1].y = 538;
  dev.CloseDiagramSpecialToProgram(52, 100, 100);
  const std::string blank = "\r" + std::string(70, ' ') + "\r";
  EXPECT_EQ(Console(), "\r   12A\r\r   12A     0   Write to file..." + blank +
                           "   12A  Page  2   Position:  712,  538\n");
}

}  // namespace
