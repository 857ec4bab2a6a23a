/*
 * Draws each folding symbol through a recording device and compares the calls it logged, as text,
 * with coordinates worked out by hand. The fixture supplies the drawing context `c` and the device
 * `dev`, and both keep their state between draws within one test, so loops clear `dev.calls`
 * before they count again. Beside the shapes, the tests check what a symbol leaves behind in the
 * context: pen factor, arc segment angle, open polygon, unit factor and margin. Points too close
 * together must end in one reported error and no drawing.
 */
#include "diagram/fold_symbols.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "device/recording_device.h"
#include "state/state.h"
#include "tests/support/diagram_fixture.h"

namespace vek {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class FoldSymbols : public testing::DiagramFixture {
 protected:
  // Every unit that was started was also stopped.
  void ExpectBalancedUnits() const {
    // Runs through the log in order and fails as soon as a stop comes before its start, which
    // equal totals alone would not reveal. Nested units are allowed.
    int open = 0;
    for (const std::string& line : dev.calls) {
      if (line == "StartStopUnit 1") ++open;
      if (line == "StartStopUnit 0") --open;
      EXPECT_GE(open, 0);
    }
    EXPECT_EQ(open, 0);
  }
};

using testing::Numbers;

TEST_F(FoldSymbols, EllipseIsTwoHalves) {
  // With centre (1, 2) and radii 3 and 2 the halves meet at (1, 4) and (1, 0). The control points
  // lie 4/3 of the radius out, at x = 1 + 4 = 5 and 1 - 4 = -3, so the curve itself reaches x = 4
  // and x = -2.
  DrawEllips(c, {1, 2}, {3, 2}, 0);
  EXPECT_EQ(dev.calls, (std::vector<std::string>{
                           "StartStopUnit 1", "DrawBezierCurve 1 4 5 4 5 0 1 0 0.35 0",
                           "DrawBezierCurve 1 0 -3 0 -3 4 1 4 0.35 0", "StartStopUnit 0"}));
}

TEST_F(FoldSymbols, EllipseIsTurnedAboutItsCentre) {
  DrawEllips(c, {1, 2}, {3, 2}, 90);
  auto curves = CallsNamed("DrawBezierCurve");
  ASSERT_EQ(curves.size(), 2u);
  std::vector<double> right = Numbers(curves[0]);
  // The first half from the test above, turned by 90 degrees about (1, 2): the start (1, 4) is
  // offset by (0, 2), which turns into (-2, 0) and gives (-1, 2). The comparison has a tolerance
  // because turning brings in rounding.
  const double expected[] = {-1, 2, -1, 6, 3, 6, 3, 2};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(right[i], expected[i], 1e-9) << i;
}

TEST_F(FoldSymbols, RepeatArrowTicksAndLabel) {
  // A digit gives that many ticks. 'A' and 'C' give one and three ticks and also write the label,
  // while ' ' and 'J' fall back to one tick without it.
  struct {
    char symbol;
    int ticks;
    bool label;
  } cases[] = {{'3', 3, false}, {'9', 9, false}, {'C', 3, true}, {'A', 1, true},
               {'1', 1, false}, {' ', 1, false}, {'J', 1, false}};
  for (const auto& tc : cases) {
    SCOPED_TRACE(std::string("symbol '") + tc.symbol + "'");
    // The log would otherwise grow from row to row and the counts below would add up.
    dev.calls.clear();
    DrawRepeatArrow(c, {0, 0}, {10, 0}, tc.symbol, "x");
    // One line per tick and the arrow's shaft.
    EXPECT_EQ(Count("DrawLine"), tc.ticks + 1);
    EXPECT_EQ(Count("DrawString"), tc.label ? 1 : 0);
    EXPECT_EQ(CallsNamed("DrawPolyPoints"), (std::vector<std::string>{"DrawPolyPoints 0 1 0 n=3"}));
    EXPECT_EQ(c.pen.PenFactor, 1);
    ExpectBalancedUnits();
  }
}

TEST_F(FoldSymbols, RepeatArrowLayout) {
  DrawRepeatArrow(c, {0, 0}, {10, 0}, 'C', "x");
  auto lines = CallsNamed("DrawLine");
  ASSERT_EQ(lines.size(), 4u);
  // Ticks 0.64 long, 0.4 apart, the first 1.6 before the tip.
  EXPECT_EQ(lines[0], "DrawLine 8.4 -0.32 8.4 0.32");
  // From the tip at 10 the ticks stand at 10 - 1.6 = 8.4, then 8 and 7.6, each reaching 0.32 to
  // either side of the shaft.
  EXPECT_EQ(lines[1], "DrawLine 8 -0.32 8 0.32");
  EXPECT_EQ(lines[2], "DrawLine 7.6 -0.32 7.6 0.32");
  // The shaft starts one more tick distance back, at 7.6 - 0.4 = 7.2, and the label stands 0.32
  // before and below that, at x = 6.88.
  EXPECT_EQ(lines[3], "DrawLine 7.2 0 10 0");
  EXPECT_EQ(CallsNamed("DrawString"), (std::vector<std::string>{"DrawString 6.88 -0.32 \"x\" 0"}));
}

TEST_F(FoldSymbols, RepeatArrowSizeIsFixedOnPaper) {
  // Factor 2 halves the lengths in drawing units: the first tick is 1.6 / 2 = 0.8 before the tip,
  // at 9.2, and reaches 0.16 to each side. In the second row the ticks keep their places although
  // they then lie beyond P1.
  struct {
    double x1;
    double factor;
    const char* firstTick;
  } cases[] = {
      {0, 1, "DrawLine 8.4 -0.32 8.4 0.32"},
      {9, 1, "DrawLine 8.4 -0.32 8.4 0.32"},  // P1 nearer than the ticks
      {0, 2, "DrawLine 9.2 -0.16 9.2 0.16"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.x1);
    dev.calls.clear();
    c.unit.factor = tc.factor;
    DrawRepeatArrow(c, {tc.x1, 0}, {10, 0}, '2', "");
    auto lines = CallsNamed("DrawLine");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], tc.firstTick);
  }
}

TEST_F(FoldSymbols, RepeatArrowClosesACollectedPolygon) {
  // Leaves a polygon with one point pending, so the arrow meets an unfinished outline. It must
  // report that once and leave no polygon open.
  dev.InitPoly("test");
  dev.PointToPoly(7, 7, ' ');
  DrawRepeatArrow(c, {0, 0}, {10, 0}, '2', "");
  ASSERT_EQ(dev.errors.size(), 1u);
  EXPECT_NE(dev.errors[0].find("PolyLine not closed before drawing RepeatArrow (lines)"),
            std::string::npos);
  EXPECT_EQ(c.polygon.PolygonOpen, 0);
}

TEST_F(FoldSymbols, ZigZagShape) {
  DrawZigZagFold(c, {0, 0}, {10, 0}, ' ');
  auto points = CallsNamed("PointToPoly");
  // Three points belong to the zig-zag and three to the arrow head. The two inner corners lie 0.2
  // to either side of x = 9, and the last stroke from (8.8, 0.2) to the tip is a separate line.
  ASSERT_EQ(points.size(), 6u);
  EXPECT_EQ(points[0], "PointToPoly 8 0  ");
  EXPECT_EQ(points[1], "PointToPoly 9.2 -0.2  ");
  EXPECT_EQ(points[2], "PointToPoly 8.8 0.2  ");
  EXPECT_EQ(CallsNamed("DrawLine"), (std::vector<std::string>{"DrawLine 8.8 0.2 10 0"}));
  ExpectBalancedUnits();
}

TEST_F(FoldSymbols, ZigZagWithSlashIsTheMirrorImage) {
  DrawZigZagFold(c, {0, 0}, {10, 0}, ' ');
  // A copy, since the next statement empties the log it comes from.
  std::vector<std::string> plain = dev.calls;
  dev.calls.clear();
  DrawZigZagFold(c, {0, 0}, {10, 0}, '/');
  // The loop below indexes both logs with one counter, so it must not start if their lengths
  // differ.
  ASSERT_EQ(dev.calls.size(), plain.size());
  // Along the x axis the mirror across the shaft negates every y; the head's
  // two barbs trade places, so the points are compared as a set.
  std::vector<std::pair<double, double>> a, b;
  for (size_t i = 0; i < plain.size(); ++i) {
    std::vector<double> p = Numbers(plain[i]), m = Numbers(dev.calls[i]);
    ASSERT_EQ(p.size(), m.size()) << plain[i];
    if (plain[i].rfind("PointToPoly", 0) == 0 || plain[i].rfind("DrawLine", 0) == 0) {
      // Takes the numbers as x, y pairs; the bound j + 1 drops a lone number at the end. The plain
      // drawing's y is negated, so `a` holds the points the mirrored drawing should have.
      for (size_t j = 0; j + 1 < p.size(); j += 2) {
        a.push_back({p[j], -p[j + 1]});
        b.push_back({m[j], m[j + 1]});
      }
    }
  }
  auto near = [](std::pair<double, double> l, std::pair<double, double> r) {
    return std::fabs(l.first - r.first) < 1e-9 && std::fabs(l.second - r.second) < 1e-9;
  };
  for (const auto& point : a) {
    bool found = false;
    for (const auto& other : b) found = found || near(point, other);
    EXPECT_TRUE(found) << point.first << " " << point.second;
  }
  // The zig-zag itself keeps its order.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(near(a[i], b[i])) << i;
}

TEST_F(FoldSymbols, RollOverDrawsOneSegmentPerArcAndAOneSidedHead) {
  DrawRollOverFold(c, {0, 0}, {10, 0});
  EXPECT_EQ(Count("DrawBezierCurve"), 7);
  // The symbol must leave the standard segment angle behind, or arcs drawn after it would be
  // divided differently.
  EXPECT_EQ(c.pen.MaxArcSegmentAngle, kStandardArcSegment);
  auto points = CallsNamed("PointToPoly");
  ASSERT_EQ(points.size(), 3u);
  // The tip is the middle point and both others have y above 0, so the head lies on one side of
  // the shaft only.
  EXPECT_EQ(points[0], "PointToPoly 9.7 0.3  ");
  EXPECT_EQ(points[1], "PointToPoly 10 0  ");
  EXPECT_EQ(points[2], "PointToPoly 9.61 0.075  ");
  EXPECT_EQ(c.pen.PenFactor, 1);
  EXPECT_TRUE(dev.errors.empty());
  ExpectBalancedUnits();
}

TEST_F(FoldSymbols, RollOverLoopsCloseIntoCircles) {
  DrawRollOverFold(c, {0, 0}, {10, 0});
  auto curves = CallsNamed("DrawBezierCurve");
  ASSERT_EQ(curves.size(), 7u);
  // B -> C -> B: the second half circle ends where the first began.
  std::vector<double> first = Numbers(curves[1]), second = Numbers(curves[2]);
  EXPECT_NEAR(first[0], 8, 1e-9);
  EXPECT_NEAR(first[1], 0.15, 1e-9);
  EXPECT_NEAR(second[6], 8, 1e-3);
  EXPECT_NEAR(second[7], 0.15, 1e-3);
  EXPECT_NEAR(Numbers(curves[6])[6], 10, 1e-3);
}

TEST_F(FoldSymbols, EyeFillsItsLensAndLeavesNoPolygonOpen) {
  DrawAnEye(c, {0, 0}, {10, 0});
  // The open polygon holds the three points of the eye's sides. The lens is made of two curves of
  // four points each, and 8 less the shared one gives n=7.
  EXPECT_EQ(CallsNamed("DrawPolyPoints"),
            (std::vector<std::string>{"DrawPolyPoints 0 1 0 n=3", "DrawPolyPoints 1 1 1 n=7"}))
      << "the second curve's start repeats the first one's end and is dropped";
  auto points = CallsNamed("PointToPoly");
  ASSERT_GE(points.size(), 3u);
  EXPECT_EQ(points[0], "PointToPoly 10 0.6  ");
  EXPECT_EQ(points[1], "PointToPoly 8 0  ");
  EXPECT_EQ(points[2], "PointToPoly 10 -0.6  ");
  EXPECT_EQ(Count("DrawBezierCurve"), 2);
  EXPECT_EQ(c.polygon.PolygonOpen, 0);
  EXPECT_EQ(c.pen.MaxArcSegmentAngle, kStandardArcSegment);
  EXPECT_TRUE(dev.errors.empty());
  ExpectBalancedUnits();
}

TEST_F(FoldSymbols, PointSymbolsOnOnePointReportAndDrawNothing) {
  const std::function<void(Point, Point)> symbols[] = {
      [&](Point from, Point to) { DrawRepeatArrow(c, from, to, 'C', "t"); },
      [&](Point from, Point to) { DrawZigZagFold(c, from, to, '/'); },
      [&](Point from, Point to) { DrawRollOverFold(c, from, to); },
      [&](Point from, Point to) { DrawAnEye(c, from, to); },
  };
  for (size_t i = 0; i < std::size(symbols); ++i) {
    SCOPED_TRACE(i);
    // 2.0 makes the points equal, and NaN makes the distance NaN. An ordinary "distance < limit"
    // is false for NaN, so a check written that way would let it through to the drawing code.
    for (double y : {2.0, kNaN}) {
      dev.calls.clear();
      dev.errors.clear();
      symbols[i]({3, 2}, {3, y});
      ASSERT_EQ(dev.errors.size(), 1u);
      // The expected text stops before the second y, because that number differs between the two
      // rounds.
      EXPECT_NE(dev.errors[0].find("Distance between points (3.000000 2.000000) and (3.000000 "),
                std::string::npos)
          << dev.errors[0];
      EXPECT_NE(dev.errors[0].find(") is too small"), std::string::npos);
      // A started and stopped unit would already log two calls, so a single one means the symbol
      // gave up before opening a unit.
      EXPECT_EQ(dev.calls.size(), 1u);
      EXPECT_EQ(c.pen.MaxArcSegmentAngle, kStandardArcSegment);
    }
  }
}

TEST_F(FoldSymbols, PointSymbolsTooCloseOnPaper) {
  // 0.0015 apart is 0.0015 on paper at factor 1, but 0.00075 for the
  // repeat arrow, which halves its paper length.
  DrawZigZagFold(c, {0, 0}, {0.0015, 0}, ' ');
  EXPECT_TRUE(dev.errors.empty());
  DrawRepeatArrow(c, {0, 0}, {0.0015, 0}, '2', "");
  // The errors are not cleared in between, so this one comes from the arrow alone. The smallest
  // distance allowed on paper thus lies between 0.00075 and 0.0015.
  EXPECT_EQ(dev.errors.size(), 1u);
}

TEST_F(FoldSymbols, DrawDoubleWritesTheNearestWholeNumber) {
  // 12.6 tells rounding from cutting off, which would write 12, and -2.4 shows that negative
  // values go to the nearest number and not downwards to -3.
  struct {
    double value;
    const char* text;
  } cases[] = {{12.6, "13"}, {0, "0"}, {-2.4, "-2"}, {7, "7"}};
  for (const auto& tc : cases) {
    dev.calls.clear();
    DrawDouble(c, {1, 2}, tc.value);
    EXPECT_EQ(dev.calls,
              (std::vector<std::string>{std::string("DrawString 1 2 \"") + tc.text + "\" 1"}));
  }
}

TEST_F(FoldSymbols, FrameSymbolsEndWithStandardArcsAndNoPolygon) {
  const std::pair<const char*, std::function<void()>> symbols[] = {
      {"TurnOver", [&] { DrawTurnOver(c); }}, {"Enlarge", [&] { DrawEnlarge(c); }},
      {"Unfold", [&] { DrawUnfold(c, 3); }},  {"FoldInsideOut", [&] { DrawFoldInsideOut(c); }},
      {"Rotate", [&] { DrawRotate(c, 0); }},
  };
  for (const auto& [name, draw] : symbols) {
    SCOPED_TRACE(name);
    // Only the calls are cleared. Errors pile up over the loop, so one failing symbol also fails
    // the check for those after it.
    dev.calls.clear();
    draw();
    EXPECT_EQ(c.pen.MaxArcSegmentAngle, kStandardArcSegment);
    EXPECT_EQ(c.polygon.PolygonOpen, 0);
    EXPECT_EQ(c.pen.PenFactor, 1);
    EXPECT_TRUE(dev.errors.empty());
    EXPECT_GT(Count("DrawPolyPoints"), 0);
    ExpectBalancedUnits();
  }
}

TEST_F(FoldSymbols, FrameSymbolArcsAreSingleSegments) {
  struct {
    const char* name;
    std::function<void()> draw;
    // The exact number of curves when no arc is divided; an arc split into segments would raise
    // the count.
    int curves;
  } cases[] = {
      {"TurnOver", [&] { DrawTurnOver(c); }, 3},
      {"Unfold", [&] { DrawUnfold(c, 0); }, 4},
      {"FoldInsideOut", [&] { DrawFoldInsideOut(c); }, 4},
      {"Rotate", [&] { DrawRotate(c, 1); }, 1},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    dev.calls.clear();
    tc.draw();
    EXPECT_EQ(Count("DrawBezierCurve"), tc.curves);
  }
}

TEST_F(FoldSymbols, NumbersInFrameSymbols) {
  DrawUnfold(c, 0);
  EXPECT_EQ(Count("DrawString"), 0);
  DrawUnfold(c, 3);
  // No clearing is needed before the second draw, as the first wrote no string. For DrawUnfold 0
  // means no number, whereas DrawRotate below does write its "0".
  EXPECT_EQ(CallsNamed("DrawString"), (std::vector<std::string>{"DrawString 2.5 0.4 \"3\" 1"}));
  dev.calls.clear();
  DrawRotate(c, 0);
  EXPECT_EQ(CallsNamed("DrawString"), (std::vector<std::string>{"DrawString 1.6 0 \"0\" 1"}));
}

TEST_F(FoldSymbols, EnlargeIsOneOutline) {
  DrawEnlarge(c);
  // Nine points are sent but n is 8: a point equal to the one just before it is dropped. The
  // closing point (1, 0.5) repeats the first, not its neighbour, and so is counted.
  EXPECT_EQ(dev.calls, (std::vector<std::string>{
                           "StartStopUnit 1", "PointToPoly 1 0.5  ", "PointToPoly 0 0.5  ",
                           "PointToPoly 0 1.25  ", "PointToPoly 1 1.25  ", "PointToPoly 1 1.25  ",
                           "PointToPoly 1 1.75  ", "PointToPoly 1.875 0.875  ", "PointToPoly 1 0  ",
                           "PointToPoly 1 0.5  ", "DrawPolyPoints 0 1 0 n=8", "StartStopUnit 0"}))
      << "the repeated corner at 1 1.25 counts once";
}

TEST_F(FoldSymbols, TurnOverUsesFactorOne) {
  // A factor other than 1 is set so that the change shows. The symbol leaves factor 1 in the
  // context and does not bring back 1.5, so a caller that needs its own factor must set it again.
  c.unit.factor = 1.5;
  DrawTurnOver(c);
  EXPECT_EQ(c.unit.factor, 1);
  auto curves = CallsNamed("DrawBezierCurve");
  ASSERT_EQ(curves.size(), 3u);
  // The curve starts and ends at (1.8, -0.1), so this one segment is the whole loop.
  EXPECT_EQ(curves[1], "DrawBezierCurve 1.8 -0.1 3.7 1.5 0.1 1.5 1.8 -0.1 0.35 0");
  EXPECT_EQ(CallsNamed("DrawPolyPoints"),
            (std::vector<std::string>{"DrawPolyPoints 0 1 0 n=2", "DrawPolyPoints 0 1 0 n=3"}));
}

TEST_F(FoldSymbols, InsideOutMovesTheMarginUp) {
  DrawFoldInsideOut(c);
  // The new margin stays in the context after the call, so whatever is placed by the margin next
  // is affected by it.
  EXPECT_DOUBLE_EQ(c.unit.margin.y, 1.1);
  EXPECT_EQ(Count("DrawLine"), 3);
}

}  // namespace
}  // namespace vek
