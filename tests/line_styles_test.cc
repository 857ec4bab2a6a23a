/*
 * Checks how lines, Bezier curves, arrow heads and curved arrows turn into device calls, by
 * comparing the texts the recording device collects. Outside a polygon a line or curve is wrapped
 * in a unit start and end, and styles that need a wider pen set it before the unit and restore it
 * after. An open polygon changes this: plain lines, dotted curves and headless arrows leave it
 * open, while styled lines and arrow heads close it first. The cases therefore look at calls,
 * errors, polygon state and pen factor together.
 */
#include "diagram/line_styles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "device/recording_device.h"
#include "state/state.h"
#include "tests/support/diagram_fixture.h"

namespace vek {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The expected numbers below rest on the fixture's pen width of 0.03 and DeltaD of 0.35.
class LineStyles : public testing::DiagramFixture {
 protected:
  // An open polygon that already holds one point.
  void OpenPolygonWithPoint() {
    dev.InitPoly("test");
    dev.PointToPoly(7, 7, ' ');
    // Drops the calls of the preparation, so a test sees only those of the function it runs. The
    // point itself stays collected and appears later as n=1 or in PolygonCount.
    dev.calls.clear();
  }

  // The calls are recorded as text, where a NaN or an infinity prints as nan or inf.
  void ExpectNoNonFiniteNumber() const {
    for (const std::string& line : dev.calls) {
      EXPECT_EQ(line.find("nan"), std::string::npos) << line;
      EXPECT_EQ(line.find("inf"), std::string::npos) << line;
    }
  }
};

using testing::Numbers;

// penFactor is both the factor before the call and the one expected after it.
struct LineCase {
  char style;
  double penFactor;
  std::vector<std::string> calls;
};

// B, V and M widen a normal pen to 0.03 * 2.5 = 0.075 and set 0.03 again at the end. Folds and
// dots also get a pattern length made from DeltaD, followed by the line's length 5: 0.35 for the
// valley fold, 0.35 * 1.5 = 0.525 for the mountain fold and 0.35 / 2 = 0.175 for the dots.
TEST_F(LineStyles, EachStyleDrawsItsDeviceLineAndRestoresThePen) {
  // A 3-4-5 line, so that the length handed on is visible.
  const LineCase cases[] = {
      {' ', 1, {"StartStopUnit 1", "DrawLine 1 2 4 6", "StartStopUnit 0"}},
      {'B',
       1,
       {"SetPenWidth 0.075", "StartStopUnit 1", "DrawLine 1 2 4 6", "StartStopUnit 0",
        "SetPenWidth 0.03"}},
      {'V',
       1,
       {"SetPenWidth 0.075", "StartStopUnit 1", "DrawValleyFold 1 2 4 6 0.35 5", "StartStopUnit 0",
        "SetPenWidth 0.03"}},
      {'M',
       1,
       {"SetPenWidth 0.075", "StartStopUnit 1", "DrawMountainFold 1 2 4 6 0.525 5",
        "StartStopUnit 0", "SetPenWidth 0.03"}},
      {'D', 1, {"StartStopUnit 1", "DrawDottedLine 1 2 4 6 0.175 5", "StartStopUnit 0"}},
      // A bold pen is thick enough already.
      {'V', 2, {"StartStopUnit 1", "DrawValleyFold 1 2 4 6 0.35 5", "StartStopUnit 0"}},
      {'M', 1.5, {"StartStopUnit 1", "DrawMountainFold 1 2 4 6 0.525 5", "StartStopUnit 0"}},
  };
  for (const LineCase& tc : cases) {
    SCOPED_TRACE(std::string("style '") + tc.style + "' pen " + std::to_string(tc.penFactor));
    dev.calls.clear();
    c.pen.PenFactor = tc.penFactor;
    DrawLineInStyle(c, {1, 2}, {4, 6}, tc.style);
    EXPECT_EQ(dev.calls, tc.calls);
    EXPECT_EQ(c.pen.PenFactor, tc.penFactor);
    EXPECT_TRUE(dev.errors.empty());
  }
}

TEST_F(LineStyles, LineWidensTheDrawnExtentWithBothEnds) {
  DrawLineInStyle(c, {1, 2}, {4, 6}, 'D');
  // Page x = (x + 1) * 24; page y = 479 - (y + 0.5) * 24.
  EXPECT_DOUBLE_EQ(c.diagrams.DrawnExtent.xmin, 48);
  EXPECT_DOUBLE_EQ(c.diagrams.DrawnExtent.xmax, 120);
  // Page y runs downwards, so the upper end, y = 6, gives ymin and y = 2 gives ymax.
  EXPECT_DOUBLE_EQ(c.diagrams.DrawnExtent.ymin, 479 - 156);
  EXPECT_DOUBLE_EQ(c.diagrams.DrawnExtent.ymax, 479 - 60);
}

// Inside an open polygon the line is drawn without a unit of its own, and both its ends are added
// to the polygon: 1 + 2 = 3 points.
TEST_F(LineStyles, PlainLineJoinsACollectedPolygon) {
  OpenPolygonWithPoint();
  DrawLineInStyle(c, {1, 2}, {4, 6}, ' ');
  EXPECT_EQ(dev.calls, (std::vector<std::string>{"DrawLine 1 2 4 6", "PointToPoly 1 2  ",
                                                 "PointToPoly 4 6  "}));
  EXPECT_EQ(c.polygon.PolygonOpen, 1);
  EXPECT_EQ(c.polygon.PolygonCount, 3);
}

// The polygon is closed before the style is refused, which fixes the order of the two errors. The
// one collected point is drawn by itself, and no line or change of pen follows.
TEST_F(LineStyles, WrongLineStyleIsReportedAfterClosingThePolygon) {
  OpenPolygonWithPoint();
  DrawLineInStyle(c, {1, 2}, {4, 6}, 'X');
  ASSERT_EQ(dev.errors.size(), 2u);
  EXPECT_NE(dev.errors[0].find("PolyLine not closed before drawing DrawLineInStyle_not_normal"),
            std::string::npos);
  EXPECT_NE(dev.errors[1].find(": Line style (X)  not permitted"), std::string::npos);
  EXPECT_EQ(CallsNamed("DrawPolyPoints"), (std::vector<std::string>{"DrawPolyPoints 0 1 0 n=1"}));
  EXPECT_EQ(Count("DrawLine"), 0);
  EXPECT_EQ(Count("SetPenWidth"), 0);
  EXPECT_EQ(c.polygon.PolygonOpen, 0);
}

TEST_F(LineStyles, StyledLineEndsPolygonCollection) {
  OpenPolygonWithPoint();
  DrawLineInStyle(c, {1, 2}, {4, 6}, 'V');
  EXPECT_EQ(c.polygon.PolygonOpen, 0);
  EXPECT_EQ(Count("DrawValleyFold"), 1);
  // The start and the end of one unit: the fold is drawn in a unit of its own.
  EXPECT_EQ(Count("StartStopUnit"), 2);
}

// The last number of the call is the dotted flag, the one before it DeltaD. A dotted curve gets
// the full 0.35, where a dotted straight line gets half of it.
TEST_F(LineStyles, BezierStyles) {
  DrawBezierCurveInStyle(c, {0, 0}, {1, 1}, {2, 1}, {3, 0}, 'D');
  DrawBezierCurveInStyle(c, {0, 0}, {1, 1}, {2, 1}, {3, 0}, 'B');
  EXPECT_EQ(dev.calls,
            (std::vector<std::string>{"StartStopUnit 1", "DrawBezierCurve 0 0 1 1 2 1 3 0 0.35 1",
                                      "StartStopUnit 0", "SetPenWidth 0.075", "StartStopUnit 1",
                                      "DrawBezierCurve 0 0 1 1 2 1 3 0 0.35 0", "StartStopUnit 0",
                                      "SetPenWidth 0.03"}));
  EXPECT_EQ(c.pen.PenFactor, 1);
}

TEST_F(LineStyles, BezierFoldStylesAreNotPermitted) {
  for (char style : {'V', 'M'}) {
    dev.calls.clear();
    dev.errors.clear();
    DrawBezierCurveInStyle(c, {0, 0}, {1, 1}, {2, 1}, {3, 0}, style);
    EXPECT_EQ(Count("DrawBezierCurve"), 0);
    ASSERT_EQ(dev.errors.size(), 1u);
    std::string expected = std::string("BezierCurve style (") + style + ")  not permitted";
    EXPECT_NE(dev.errors[0].find(expected), std::string::npos) << dev.errors[0];
  }
}

// The dotted flag, the last number, arrives as 0 while a polygon is being collected, and the
// polygon stays open for further points.
TEST_F(LineStyles, DottedBezierInsideAPolygonIsSolidAndStartsNoUnit) {
  OpenPolygonWithPoint();
  DrawBezierCurveInStyle(c, {0, 0}, {1, 1}, {2, 1}, {3, 0}, 'D');
  ASSERT_FALSE(dev.calls.empty());
  EXPECT_EQ(dev.calls[0], "DrawBezierCurve 0 0 1 1 2 1 3 0 0.35 0");
  EXPECT_EQ(Count("StartStopUnit"), 0);
  EXPECT_EQ(c.polygon.PolygonOpen, 1);
}

// The sign of angle decides on which side the single barb of M stands.
struct HeadCase {
  char style;
  double angle;
  std::vector<std::string> calls;
};

// Lengths are multiples of the size: 2.5 * 0.4 = 1 from base to tip. The barbs stand 0.5 * 0.4 =
// 0.2 off the shaft for V and 0.625 * 0.4 = 0.25 for O. M has one barb at 0.75 * 0.4 = 0.3 and a
// corner on the shaft at 9.2. V is the filled head.
TEST_F(LineStyles, ArrowHeadGeometry) {
  // Size 0.4 on a shaft along x: the head is 1 long, its base at x = 9.
  const HeadCase cases[] = {
      {'V',
       1,
       {"PointToPoly 9 0.2  ", "PointToPoly 10 0  ", "PointToPoly 9 -0.2  ",
        "DrawPolyPoints 1 1 1 n=3"}},
      {'O',
       1,
       {"PointToPoly 9 0.25  ", "PointToPoly 10 0  ", "PointToPoly 9 -0.25  ",
        "DrawPolyPoints 0 1 0 n=3"}},
      // The half head's barb is left of the shaft for a positive angle.
      {'M',
       1,
       {"PointToPoly 9.2 0  ", "PointToPoly 9 0.3  ", "PointToPoly 10 0  ",
        "DrawPolyPoints 0 1 0 n=3"}},
      {'M',
       -1,
       {"PointToPoly 9.2 0  ", "PointToPoly 9 -0.3  ", "PointToPoly 10 0  ",
        "DrawPolyPoints 0 1 0 n=3"}},
  };
  for (const HeadCase& tc : cases) {
    SCOPED_TRACE(std::string("style ") + tc.style + " angle " + std::to_string(tc.angle));
    dev.calls.clear();
    DrawArrowHead(c, {0, 0}, {10, 0}, tc.angle, 0.4, tc.style);
    EXPECT_EQ(dev.calls, tc.calls);
    EXPECT_EQ(c.polygon.PolygonOpen, 0);
  }
}

// The leftover point is drawn first, as n=1, and does not become a fourth corner of the head,
// which keeps n=3.
TEST_F(LineStyles, ArrowHeadFlushesAnOpenPolygonFirst) {
  OpenPolygonWithPoint();
  DrawArrowHead(c, {0, 0}, {10, 0}, 1, 0.4, 'O');
  ASSERT_EQ(dev.errors.size(), 1u);
  EXPECT_NE(dev.errors[0].find("PolyLine not closed before drawing ArrowHead O"),
            std::string::npos);
  EXPECT_EQ(CallsNamed("DrawPolyPoints"),
            (std::vector<std::string>{"DrawPolyPoints 0 1 0 n=1", "DrawPolyPoints 0 1 0 n=3"}));
}

// A polygon opened for a refused style and left open would swallow the next plain line, since
// plain lines join an open polygon.
TEST_F(LineStyles, WrongArrowStyleDrawsNothingAndOpensNoPolygon) {
  DrawArrowHead(c, {0, 0}, {10, 0}, 1, 0.4, 'X');
  ASSERT_EQ(dev.errors.size(), 1u);
  EXPECT_NE(dev.errors[0].find("Arrow style (X)  not permitted"), std::string::npos);
  EXPECT_EQ(dev.calls.size(), 1u);
  EXPECT_EQ(c.polygon.PolygonOpen, 0);
}

// An empty option text means a wide pen, a solid line and one V head at the second point. The line
// runs up to the tip itself, and line and head share one unit.
TEST_F(LineStyles, DefaultArcArrowIsStraightWithOneFilledHead) {
  DrawArcArrowInStyle(c, {0, 0}, {10, 0}, 0, c.pen.DeltaD, "");
  // Head size min(DeltaD, 0.15 x 10) = 0.35: 0.875 long, 0.35 wide.
  EXPECT_EQ(dev.calls,
            (std::vector<std::string>{"SetPenWidth 0.075", "StartStopUnit 1", "DrawLine 0 0 10 0",
                                      "PointToPoly 9.125 0.175  ", "PointToPoly 10 0  ",
                                      "PointToPoly 9.125 -0.175  ", "DrawPolyPoints 1 1 1 n=3",
                                      "StartStopUnit 0", "SetPenWidth 0.03"}));
  EXPECT_EQ(c.pen.PenFactor, 1);
  EXPECT_TRUE(dev.errors.empty());
}

TEST_F(LineStyles, ShortStraightArrowHasASmallerHead) {
  // 0.15 x 2 = 0.3 < 0.35: the head is 0.75 long.
  DrawArcArrowInStyle(c, {0, 0}, {2, 0}, 0, c.pen.DeltaD, "O");
  auto points = CallsNamed("PointToPoly");
  ASSERT_EQ(points.size(), 3u);
  // The base lies at 2 - 2.5 * 0.3 = 1.25, and the barb stands 0.625 * 0.3 = 0.1875 off the shaft.
  EXPECT_EQ(points[0], "PointToPoly 1.25 0.1875  ");
}

// Points 0 to 2 form the head at (10, 0), points 3 to 5 the one at (0, 0), with the tip in the
// middle of each three. The second head looks along negative x, so its left barb is at negative y:
// 0.625 * 0.35 = 0.21875.
TEST_F(LineStyles, TwoHeadsPointAtBothEnds) {
  DrawArcArrowInStyle(c, {0, 0}, {10, 0}, 0, c.pen.DeltaD, "2O");
  auto points = CallsNamed("PointToPoly");
  ASSERT_EQ(points.size(), 6u);
  EXPECT_EQ(points[1], "PointToPoly 10 0  ");
  EXPECT_EQ(points[4], "PointToPoly 0 0  ");
  std::vector<double> startBarb = Numbers(points[3]);
  EXPECT_NEAR(startBarb[0], 0.875, 1e-4);
  EXPECT_NEAR(startBarb[1], -0.21875, 1e-4);
}

// Without a head the arrow is treated as a plain line: no wider pen, no unit, and both ends go
// into the open polygon.
TEST_F(LineStyles, ArrowWithoutHeadKeepsPenAndPolygon) {
  OpenPolygonWithPoint();
  DrawArcArrowInStyle(c, {0, 0}, {10, 0}, 0, c.pen.DeltaD, "0");
  EXPECT_EQ(dev.calls, (std::vector<std::string>{"DrawLine 0 0 10 0", "PointToPoly 0 0  ",
                                                 "PointToPoly 10 0  "}));
  EXPECT_EQ(c.polygon.PolygonOpen, 1);
  EXPECT_EQ(c.pen.PenFactor, 1);
}

// The letter O asks for a head by itself and outweighs the 0 before it.
TEST_F(LineStyles, HeadStyleWithoutHeadCountGivesOneHead) {
  DrawArcArrowInStyle(c, {0, 0}, {10, 0}, 0, c.pen.DeltaD, "0O");
  EXPECT_EQ(CallsNamed("DrawPolyPoints"), (std::vector<std::string>{"DrawPolyPoints 0 1 0 n=3"}));
}

// A head is a polygon of its own, so the open one has to be closed first. The arrow is still drawn
// after the error.
TEST_F(LineStyles, ArrowWithHeadClosesThePolygonFirst) {
  OpenPolygonWithPoint();
  DrawArcArrowInStyle(c, {0, 0}, {10, 0}, 0, c.pen.DeltaD, "");
  ASSERT_EQ(dev.errors.size(), 1u);
  EXPECT_NE(dev.errors[0].find("PolyLine not closed before drawing Arrow with head(s)"),
            std::string::npos);
  EXPECT_EQ(c.polygon.PolygonOpen, 0);
  EXPECT_EQ(Count("DrawLine"), 1);
}

// S and D drop the wide pen of the default arrow, and D also dots the line. With L after D the
// line is solid and the pen wide again. The two pen calls are the widening and the restoring.
TEST_F(LineStyles, ArrowOptionsForPenAndLine) {
  struct {
    const char* options;
    int penCalls;
    const char* line;
  } cases[] = {
      {"S", 0, "DrawLine 0 0 10 0"},
      {"D", 0, "DrawDottedLine 0 0 10 0 0.175 10"},
      {"DL", 2, "DrawLine 0 0 10 0"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.options);
    dev.calls.clear();
    DrawArcArrowInStyle(c, {0, 0}, {10, 0}, 0, c.pen.DeltaD, tc.options);
    EXPECT_EQ(Count("SetPenWidth"), tc.penCalls);
    ASSERT_GE(dev.calls.size(), 2u);
    // A wide pen puts SetPenWidth before the unit start, which moves the line from index 1 to
    // index 2.
    EXPECT_EQ(dev.calls[tc.penCalls ? 2 : 1], tc.line);
    EXPECT_EQ(c.pen.PenFactor, 1);
  }
}

// The unknown Q costs only itself: the O after it is still obeyed and gives the unfilled head.
TEST_F(LineStyles, UnknownOptionIsReportedAndSkipped) {
  DrawArcArrowInStyle(c, {0, 0}, {10, 0}, 0, c.pen.DeltaD, "QO");
  ASSERT_EQ(dev.errors.size(), 1u);
  EXPECT_NE(dev.errors[0].find("Attribute for curved line (Q)  not permitted"), std::string::npos);
  EXPECT_EQ(CallsNamed("DrawPolyPoints"), (std::vector<std::string>{"DrawPolyPoints 0 1 0 n=3"}));
}

// NaN is in the list because it compares false with any limit, so a check for k < -4 or k > 4
// alone would let it through.
TEST_F(LineStyles, CurvatureOutsideRangeIsReportedAndDrawnStraight) {
  for (double k : {5.0, -7.0, kInf, kNaN}) {
    SCOPED_TRACE(k);
    dev.calls.clear();
    dev.errors.clear();
    DrawArcArrowInStyle(c, {0, 0}, {10, 0}, k, c.pen.DeltaD, "0");
    ASSERT_EQ(dev.errors.size(), 1u);
    EXPECT_NE(dev.errors[0].find("Curvature should be between -4 and +4"), std::string::npos);
    EXPECT_EQ(Count("DrawLine"), 1);
    EXPECT_EQ(Count("DrawBezierCurve"), 0);
    ExpectNoNonFiniteNumber();
  }
}

// A curvature above 2 draws the rest of the circle that belongs to k - 4. For 4 that is curvature
// 0, a circle of infinite radius, so a straight line is drawn and no error given.
TEST_F(LineStyles, FullCircleCurvatureIsStraight) {
  DrawArcArrowInStyle(c, {0, 0}, {10, 0}, 4, c.pen.DeltaD, "0");
  EXPECT_TRUE(dev.errors.empty());
  EXPECT_EQ(dev.calls,
            (std::vector<std::string>{"StartStopUnit 1", "DrawLine 0 0 10 0", "StartStopUnit 0"}));
}

// The size of k is the chord divided by the radius, so up to 2 an arc spans 2 * asin(|k| / 2).
// Solid arcs are cut into pieces of at most 45 degrees: 180 degrees give 4 pieces, 60 give 2 and
// 300 give 7. The dotted arcs tried here come as a single curve.
TEST_F(LineStyles, ArcSegmentCounts) {
  struct {
    double k;
    const char* options;
    int segments;
    int dotted;
  } cases[] = {
      // 1.99999 is nearly a half circle; 0.7854 is a little more than 45 degrees.
      {2, "0", 4, 0},  {2 * std::sin(std::numbers::pi / 8), "0", 1, 0},  // exactly 45 degrees
      {2, "0D", 1, 1}, {2 * std::sin(std::numbers::pi / 8), "0D", 1, 1},
      {-1, "0", 2, 0},  // 60 degrees
      {3, "0", 7, 0},   // the 300 degrees left of the 60
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(std::to_string(tc.k) + " " + tc.options);
    dev.calls.clear();
    DrawArcArrowInStyle(c, {0, 0}, {10, 0}, tc.k, c.pen.DeltaD, tc.options);
    auto curves = CallsNamed("DrawBezierCurve");
    ASSERT_EQ(static_cast<int>(curves.size()), tc.segments);
    // Each segment starts where the one before ended; the arc runs 1 -> 2.
    std::vector<double> previous{0, 0, 0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < curves.size(); ++i) {
      std::vector<double> n = Numbers(curves[i]);
      // Four points as x and y, then DeltaD and the dotted flag. Indexes 0 and 1 are the start of
      // the piece, 6 and 7 its end.
      ASSERT_EQ(n.size(), 10u);
      if (i > 0) {
        EXPECT_NEAR(n[0], previous[6], 1e-3);
        EXPECT_NEAR(n[1], previous[7], 1e-3);
      }
      EXPECT_EQ(n[8], 0.35);
      EXPECT_EQ(n[9], tc.dotted);
      previous = n;
    }
    // The chain of pieces has to run from the first arrow point to the second, also for a negative
    // curvature.
    EXPECT_NEAR(Numbers(curves.front())[0], 0, 1e-3);
    EXPECT_NEAR(previous[6], 10, 1e-3);
    EXPECT_NEAR(previous[7], 0, 1e-3);
  }
}

// The largest y of the segment ends: where the arc bulges.
double HighestEnd(const std::vector<std::string>& curves) {
  double top = -1e9;
  for (const std::string& line : curves) top = std::max(top, Numbers(line)[7]);
  return top;
}

// The counterpart for arcs below the chord. Looking at the ends alone is enough for a half circle,
// as the second of its four pieces ends at the turning point.
double LowestEnd(const std::vector<std::string>& curves) {
  double bottom = 1e9;
  for (const std::string& line : curves) bottom = std::min(bottom, Numbers(line)[7]);
  return bottom;
}

// Left is meant looking from the first point to the second, here towards positive y. A half circle
// over a chord of 10 has radius 5, so it reaches 5, or -5 for the other sign.
TEST_F(LineStyles, ArcBulgesLeftForPositiveCurvature) {
  DrawArcArrowInStyle(c, {0, 0}, {10, 0}, 2, c.pen.DeltaD, "0");
  // 1.99999 puts the centre 0.016 below the chord.
  EXPECT_NEAR(HighestEnd(CallsNamed("DrawBezierCurve")), 5, 0.02);
  dev.calls.clear();
  DrawArcArrowInStyle(c, {0, 0}, {10, 0}, -2, c.pen.DeltaD, "0");
  EXPECT_NEAR(LowestEnd(CallsNamed("DrawBezierCurve")), -5, 0.02);
}

TEST_F(LineStyles, BigArcIsTheRestOfTheSmallArcsCircle) {
  // k = -1: radius 10 about (5, 8.66); the small arc dips to y = -1.34 and
  // k = 3 goes the other way round, over the top at y = 18.66.
  DrawArcArrowInStyle(c, {0, 0}, {10, 0}, 3, c.pen.DeltaD, "0");
  auto big = CallsNamed("DrawBezierCurve");
  // The top at 18.66 falls inside the middle one of seven pieces. The nearest ends are about 21.4
  // degrees away from it, at 8.66 + 10 * cos(21.4 degrees) = 17.97, hence the lower limit.
  EXPECT_GT(HighestEnd(big), 17.5);
  for (const std::string& line : big) {
    std::vector<double> n = Numbers(line);
    EXPECT_NEAR(std::hypot(n[6] - 5, n[7] - 5 * std::sqrt(3.0)), 10, 1e-3) << line;
  }
}

TEST_F(LineStyles, ArcHeadFollowsTheArcDirection) {
  // A half circle above the chord arrives at (10, 0) heading straight down.
  DrawArcArrowInStyle(c, {0, 0}, {10, 0}, 2, c.pen.DeltaD, "V");
  auto points = CallsNamed("PointToPoly");
  ASSERT_EQ(points.size(), 3u);
  std::vector<double> left = Numbers(points[0]), tip = Numbers(points[1]),
                      right = Numbers(points[2]);
  EXPECT_NEAR(tip[0], 10, 1e-3);
  EXPECT_NEAR(tip[1], 0, 1e-3);
  // The middle between the two barbs is the base of the head, and the way from there to the tip is
  // the direction it points in.
  double baseX = (left[0] + right[0]) / 2, baseY = (left[1] + right[1]) / 2;
  // 2.5 x 0.35 long and a few degrees off the vertical.
  EXPECT_NEAR(std::hypot(baseX - 10, baseY), 0.875, 2e-3);
  // A chord of 0.875 in a circle of radius 5 leans about 5 degrees from the tangent, which puts
  // the base near (9.92, 0.87), within both limits.
  EXPECT_GT(baseY, 0.85);
  EXPECT_LT(std::fabs(baseX - 10), 0.1);
  EXPECT_EQ(c.pen.PenFactor, 1);
}

// The two heads asked for are dropped, but the line is still drawn. The wide pen is set and
// restored as in a long arrow, so the error leaves the pen factor at 1.
TEST_F(LineStyles, TooShortArrowIsAPlainLineWithoutHead) {
  DrawArcArrowInStyle(c, {0, 0}, {0.0005, 0}, 0, c.pen.DeltaD, "2");
  ASSERT_EQ(dev.errors.size(), 1u);
  EXPECT_NE(dev.errors[0].find(
                "Distance between points (0.000000 0.000000) and (0.000500 0.000000) is too small"),
            std::string::npos);
  EXPECT_EQ(dev.calls[0], "SetPenWidth 0.075");
  EXPECT_EQ(dev.calls[3], "DrawLine 0 0 0.0005 0");
  EXPECT_EQ(Count("PointToPoly"), 0);
  EXPECT_EQ(dev.calls.back(), "SetPenWidth 0.03");
  EXPECT_EQ(c.pen.PenFactor, 1);
}

TEST_F(LineStyles, HeadNeedsPaperLength) {
  // 0.15 units long: fine without a head, too short for one.
  DrawArcArrowInStyle(c, {0, 0}, {0.15, 0}, 0, c.pen.DeltaD, "0");
  EXPECT_TRUE(dev.errors.empty());
  DrawArcArrowInStyle(c, {0, 0}, {0.15, 0}, 0, c.pen.DeltaD, "1");
  // The first arrow added no error, so the single one belongs to the arrow with a head.
  EXPECT_EQ(dev.errors.size(), 1u);
}

// With both points equal, a direction would come out as 0 / 0. The two arrows and the head report
// this. The arc with angle 0, the arc with radius 0, the fold line and FindArrowOrigin report
// nothing and still must not produce a NaN.
TEST_F(LineStyles, ZeroLengthGeometryNeverReachesTheDeviceAsNaN) {
  DrawArcArrowInStyle(c, {5, 5}, {5, 5}, 1, c.pen.DeltaD, "2");
  DrawArcArrowInStyle(c, {5, 5}, {5, 5}, 3, c.pen.DeltaD, "0");
  DrawArrowHead(c, {5, 5}, {5, 5}, 1, 0.4, 'V');
  DrawArcViaBezier(c, {5, 5}, {6, 5}, 0, 0.35, 0);
  DrawArcViaBezier(c, {5, 5}, {5, 5}, 1, 0.35, 0);
  DrawLineInStyle(c, {5, 5}, {5, 5}, 'V');
  const Point origin = FindArrowOrigin(c, {5, 5}, {5, 5}, 1, 0.35, 1, 0);
  EXPECT_TRUE(std::isfinite(origin.x) && std::isfinite(origin.y));
  ExpectNoNonFiniteNumber();
  EXPECT_EQ(dev.errors.size(), 3u);  // two arrows and the head
  EXPECT_EQ(c.polygon.PolygonOpen, 0);
  EXPECT_EQ(c.pen.PenFactor, 1);
}

TEST_F(LineStyles, ArcViaBezierQuarterCircle) {
  // Centre (0, 0), start (1, 0), angle -90 degrees: counter-clockwise to (0, 1).
  DrawArcViaBezier(c, {0, 0}, {1, 0}, -std::numbers::pi / 2, 0.35, 0);
  auto curves = CallsNamed("DrawBezierCurve");
  // A quarter circle is cut into two pieces of 45 degrees.
  ASSERT_EQ(curves.size(), 2u);
  std::vector<double> first = Numbers(curves[0]);
  // Control length per radius for 45 degrees: 4/3 tan(11.25 degrees).
  double delta = 4.0 / 3 * std::tan(std::numbers::pi / 16);
  // The circle leaves (1, 0) straight up, so the first control point is (1, delta). It reaches (0,
  // 1) running to the left, so the last control point is (delta, 1), with delta about 0.265.
  EXPECT_NEAR(first[2], 1, 1e-4);
  EXPECT_NEAR(first[3], delta, 1e-4);
  std::vector<double> last = Numbers(curves[1]);
  EXPECT_NEAR(last[4], delta, 1e-4);
  EXPECT_NEAR(last[5], 1, 1e-4);
  EXPECT_NEAR(last[6], 0, 1e-4);
  EXPECT_NEAR(last[7], 1, 1e-4);
}

// Compares the whole trace: the arrow's entry and values, then the head's, then DrawToPoint3 and
// DrawToPoint2. A trace line added on that path at this level changes the list, and so does a new
// field or another number format.
TEST_F(LineStyles, TraceRecordsCarryTheArrowValues) {
  c.io.TraceLevel = trace_level::kLanguage;
  DrawArcArrowInStyle(c, {0, 0}, {10, 0}, 0, 0.35, "O");
  std::FILE* trace = std::fopen(tracePath.c_str(), "r");
  ASSERT_NE(trace, nullptr);
  std::vector<std::string> lines;
  char line[512];
  while (std::fgets(line, sizeof line, trace) != nullptr) lines.emplace_back(line);
  std::fclose(trace);
  const std::vector<std::string> expected = {
      "Trace level is 4\n",
      " 4 VekLdraw.DrawArcArrowInStyle\n",
      " 4 VekLdraw.DrawArcArrowInStyle 1: 0.000000 0.000000  2: 10.000000 0.000000  k=0.000000  "
      "dltd=0.350000  options=O\n",
      " 4 VekLdraw.DrawArrowHead\n",
      " 4 VekLdraw.DrawArrowHead a: 0.000000 0.000000  e: 10.000000 0.000000  alfa=0.004950  "
      "dltd=0.350000  style=O\n",
      " 4 VekLdraw.DrawToPoint3\n",
      " 4 VekLdraw.DrawToPoint2\n",
  };
  EXPECT_EQ(lines, expected);
}

// The last argument decides whether the polygon is drawn and closed (1) or left open for more
// points (0). PolygonOpen is therefore 1 at the end, as the second shape has not been drawn yet.
TEST_F(LineStyles, PolygonPointHelpers) {
  DrawToPoint4(c, {1, 1}, {2, 2}, {3, 3}, {4, 4}, 1);
  DrawToPoint3(c, {5, 5}, {6, 6}, {7, 7}, 0);
  EXPECT_EQ(dev.calls, (std::vector<std::string>{"PointToPoly 1 1  ", "PointToPoly 2 2  ",
                                                 "PointToPoly 3 3  ", "PointToPoly 4 4  ",
                                                 "DrawPolyPoints 0 1 0 n=4", "PointToPoly 5 5  ",
                                                 "PointToPoly 6 6  ", "PointToPoly 7 7  "}));
  EXPECT_EQ(c.polygon.PolygonOpen, 1);
}

}  // namespace
}  // namespace vek
