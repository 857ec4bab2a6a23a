/*
 * Text of the point command is fed to PointCommand, and the table of lettered points and the error
 * messages are then compared with worked results. The fixture prepares the interpreter and
 * supplies the command letter D, so a test writes just what follows it. Points, errors and device
 * calls live in the shared state, which is why the tables of cases reset them before each run. The
 * last two tests call the drawing of point letters and the crossing of lines directly.
 */
#include "diagram/points.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/recording_device.h"
#include "state/coordinates.h"
#include "state/state.h"
#include "language/reader.h"
#include "tests/support/diagram_fixture.h"

namespace vek {
namespace {

// A fresh interpreter with the settings of a diagram start; command lines
// are fed from memory.
class PointsTest : public testing::DiagramFixture {
 protected:
  PointsTest() {
    PrepareForCommands();
    // PointCommand is called without the command loop, so the fixture puts the current command
    // letter in place itself.
    c.reader.source.command = 'D';
  }

  void Run(const std::string& text) { PointCommand(c, Feed("D" + text)); }

  // The third value marks the point as defined; without it the coordinates would count as unset.
  void Define(char letter, double x, double y) { c.unit.points[PointIndex(letter)] = {x, y, 1}; }

  // Letters of the defined points, in order.
  std::string DefinedLetters() const {
    std::string out;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      if (c.unit.points[PointIndex(letter)].defined) out += letter;
    }
    return out;
  }

  // Clears just what the tests compare; other interpreter state carries over from case to case.
  void Reset() {
    c.unit.points = {};
    dev.errors.clear();
    dev.calls.clear();
  }
};

struct ConstructionCase {
  const char* text;  // after the letter D
  bool defined;      // whether A receives a value
  double x, y;
  std::vector<std::string> messages;
};

TEST_F(PointsTest, ConstructionsStoreTheirResultInTheTarget) {
  // B takes where the bisector at the middle point meets the line through the outer two: for
  // (0,3), (0,0), (1,0) that is x = y on 3x + y = 3, so 0.75. R works relative to a centre: R*A 1
  // 0 2 2 3 scales the offset (-1,-2) to (-3,-6), giving (-1,-4). Division by zero leaves the
  // point undivided, and results are limited to 3300 either way.
  const ConstructionCase cases[] = {
      {" A 1 2", true, 1, 2, {}},
      {" a 1 2", true, 1, 2, {}},
      {"XA 0 0 1 1 0 1 1 0", true, 0.5, 0.5, {}},
      {"XA 0 0 1 0 0 1 1 1", true, 0.5, 0.5, {"PointCrossLines: Lines are parallel"}},
      {"XA 0 0 2 2 0 2 2 0", true, 1, 1, {}},
      {"MA 1 0 0 0 0 1", true, -1, 0, {}},
      {"MA 3 1 0 0 1 1", true, 1, 3, {}},
      {"MA 1 0 2 2 2 2", true, 2, 2, {"PointCrossLines: Lines are parallel"}},
      {"BA 0 1 0 0 1 0", true, 0.5, 0.5, {}},
      {"BA 0 3 0 0 1 0", true, 0.75, 0.75, {}},
      {"BA 2 2 2 2 2 2", true, 2, 2, {}},
      {"TA 1 0 90", true, 0, 1, {}},
      {"tA 1 0 -90", true, 0, -1, {}},
      {"*A 1 2 3", true, 3, 6, {}},
      {"/A 3 6 3", true, 1, 2, {}},
      {"/A 3 6 0", true, 3, 6, {"PointCommand: division by zero"}},
      {"+A 1 2 0.5 -1", true, 1.5, 1, {}},
      {"-A 1 2 0.5 -1", true, 0.5, 3, {}},
      {"RTA 2 1 1 1 90", true, 1, 2, {}},
      {"R*A 1 0 2 2 3", true, -1, -4, {}},
      {"R/A 3 2 1 2 2", true, 2, 2, {}},
      {"R/A 3 2 1 2 0", true, 3, 2, {"PointCommand: division by zero"}},
      {"R+A 1 2", true, 1, 2, {"PointCommand: R+  not permitted"}},
      {"*A 2000 1 2", true, 3300, 2, {"X coordinate>3300"}},
      {"*A 1 -1 1e999", true, 3300, -3300, {"X coordinate>3300", "Y coordinate<-3300"}},
      {"TA 1 0 1e999", true, -3300, -3300, {"X coordinate<-3300", "Y coordinate<-3300"}},
      {"QA 1 2", false, 0, 0, {"PointCommand: Q is unknown operator"}},
      {" * 2", false, 0, 0, {"Point selector (=*) should be a letter"}},
      {"X* 0 0 1 1 0 1 1 0", false, 0, 0, {"Point selector (=*) should be a letter"}},
      {" 1 2 3", false, 0, 0, {"Point selector (=1) should be a letter"}},
  };
  for (const ConstructionCase& t : cases) {
    SCOPED_TRACE(t.text);
    Reset();
    Run(t.text);
    const PointEntry& a = c.unit.points[PointIndex('A')];
    EXPECT_EQ(a.defined, t.defined ? 1 : 0);
    if (t.defined) {
      // Rotation and mirroring go through floating-point arithmetic, so an exact comparison would
      // be too strict.
      EXPECT_NEAR(a.x, t.x, 1e-9);
      EXPECT_NEAR(a.y, t.y, 1e-9);
    }
    EXPECT_EQ(Messages(), t.messages);
    // The target must be the single point defined, so a result stored under another letter would
    // show.
    EXPECT_EQ(DefinedLetters(), t.defined ? "A" : "");
  }
}

TEST_F(PointsTest, StoredPointsServeAsArguments) {
  Define('P', 1, 0);
  Define('Q', 0, 0);
  Define('R', 0, 1);
  // A dot before a letter reads a stored point. P (1,0) is mirrored in the line through Q and R,
  // the y axis, giving (-1,0).
  Run("MK .P .Q .R");
  EXPECT_NEAR(c.unit.points[PointIndex('K')].x, -1, 1e-9);
  EXPECT_NEAR(c.unit.points[PointIndex('K')].y, 0, 1e-9);
  // An undefined point is reported, yet the command goes on with (1,1) in its place and L is still
  // stored.
  Run(" L .Z");
  EXPECT_EQ(Messages(), std::vector<std::string>{"Point Z not (yet) defined"});
  EXPECT_EQ(c.unit.points[PointIndex('L')].x, 1);
  EXPECT_EQ(c.unit.points[PointIndex('L')].y, 1);
}

struct AllPointsCase {
  const char* text;
  double ax, ay, cx, cy;
  std::vector<std::string> messages;
};

TEST_F(PointsTest, TargetAsteriskChangesEveryDefinedPointOnly) {
  // A starts at (1,1) and C at (2,0). RT* 1 1 180 turns C's offset (1,-1) into (-1,1), giving
  // (0,2), while A is the centre and stays. Division by zero changes nothing and is reported once,
  // not once per point.
  const AllPointsCase cases[] = {
      {"+* 1 0", 2, 1, 3, 0, {}},     {"-* 1 0", 0, 1, 1, 0, {}},
      {"** 2", 2, 2, 4, 0, {}},       {"/* 2", 0.5, 0.5, 1, 0, {}},
      {"T* 90", -1, 1, 0, 2, {}},     {"RT* 1 1 180", 1, 1, 0, 2, {}},
      {"R** 1 1 2", 1, 1, 3, -1, {}}, {"/* 0", 1, 1, 2, 0, {"PointCommand: division by zero"}},
  };
  for (const AllPointsCase& t : cases) {
    SCOPED_TRACE(t.text);
    Reset();
    Define('A', 1, 1);
    Define('C', 2, 0);
    c.unit.points[PointIndex('B')].x = 7;  // undefined, its values must not matter
    Run(t.text);
    EXPECT_EQ(DefinedLetters(), "AC");
    EXPECT_NEAR(c.unit.points[PointIndex('A')].x, t.ax, 1e-9);
    EXPECT_NEAR(c.unit.points[PointIndex('A')].y, t.ay, 1e-9);
    EXPECT_NEAR(c.unit.points[PointIndex('C')].x, t.cx, 1e-9);
    EXPECT_NEAR(c.unit.points[PointIndex('C')].y, t.cy, 1e-9);
    EXPECT_EQ(c.unit.points[PointIndex('B')].x, 7);
    EXPECT_EQ(Messages(), t.messages);
  }
}

struct WipeCase {
  const char* text;
  std::string left;  // letters still defined
  std::vector<std::string> messages;
};

TEST_F(PointsTest, WipeFormsUndefineTheirPoints) {
  const std::string all = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const std::string allButAB = all.substr(2);
  // W wipes the listed points and W- wipes all but those, so W alone does nothing and W- alone
  // wipes everything. An asterisk wipes all in both forms. A letter directly behind the W isn't
  // part of the list: "WA B" leaves A defined. A wrong selector is reported.
  const WipeCase cases[] = {
      {"W*", "", {}},
      {"W", all, {}},
      {"W A B", allButAB, {}},
      {"W ab", allButAB, {}},
      {"W- A B", "AB", {}},
      {"W-AB", "AB", {}},
      {"W-", "", {}},
      {"W A*", "", {}},
      {"W- A*B 1", "", {"Point selector for Wipe (=1) should be a letter or an asterisk (*)"}},
      {"WA B", "A" + allButAB, {}},
      {"W 1", all, {"Point selector for Wipe (=1) should be a letter or an asterisk (*)"}},
      {"W- A\nD B 1 1", "A", {}},
  };
  for (const WipeCase& t : cases) {
    SCOPED_TRACE(t.text);
    Reset();
    for (int i = 0; i < kPointCount; ++i) c.unit.points[i] = {10.0 + i, 1, 1};
    Run(t.text);
    EXPECT_EQ(DefinedLetters(), t.left);
    EXPECT_EQ(Messages(), t.messages);
    // Wiping clears the mark, not the values, so code reading the table has to look at defined
    // first.
    EXPECT_EQ(c.unit.points[PointIndex('A')].x, 10) << "coordinates stay in the table";
  }
}

TEST_F(PointsTest, WipeListEndsWithItsLine) {
  TextFile& file = Feed("DW- A\nD B 1 1\n");
  PointCommand(c, file);
  // The reader has moved to the second line but taken nothing from it: the D of the next command
  // must still be there to read.
  EXPECT_EQ(file.lineNumber, 2);
  EXPECT_EQ(NextChar(file), 'D');
}

TEST_F(PointsTest, WipedPointIsReportedWhenUsed) {
  Run(" A 1 2");
  Run("W A");
  // A's coordinates are still in the table, but the cleared mark makes the use an error.
  Run(" B .A");
  EXPECT_EQ(Messages(), std::vector<std::string>{"Point A not (yet) defined"});
}

TEST_F(PointsTest, MarkAllPointsDrawsTheLetterOfEveryDefinedPoint) {
  // Defined in the order D, B, but drawn in the order of the table, so B comes first.
  Define('D', 3, 4);
  Define('B', 1, 2);
  MarkAllPoints(c);
  EXPECT_EQ(dev.calls,
            (std::vector<std::string>{"DrawString 1 2 \"B\" 0", "DrawString 3 4 \"D\" 0"}));
}

TEST_F(PointsTest, CrossLinesComputesFromTheIncomingPoint) {
  // The vertical x=1 with the x axis.
  const Point p = PointCrossLines(c, {1, 3}, {1, -1}, {0, 0}, {4, 0});
  EXPECT_NEAR(p.x, 1, 1e-12);
  EXPECT_NEAR(p.y, 0, 1e-12);
  EXPECT_TRUE(dev.errors.empty());
}

}  // namespace
}  // namespace vek
