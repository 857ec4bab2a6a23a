/*
 * Checks how diagram points become page and device points, and how drawn points widen the extent.
 * A point passes through one chain: the object offset is added, the sum is turned by the angle,
 * delta is added, the result is multiplied by the factor, and the margin comes last. One diagram
 * unit is 24 page units, and page y runs downward from 479. The settings live in a Context, and
 * SetFactor has to follow a change of mirror, margin, object or angle, because it fixes the mirror
 * axis from the values then in force. Saved units, distances and projection are tested as well.
 */
#include "state/coordinates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>

#include "device/device.h"
#include "state/point.h"
#include "state/state.h"

namespace vek {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The settings a diagram starts with: margin (1.0, 0.5), factor 1, angle 0.
class CoordinatesTest : public ::testing::Test {
 protected:
  // SetFactor comes last because it derives the mirror axis from the margin and angle in force; a
  // test that changes the mirror has to call it again.
  void SetUp() override {
    c.unit.margin = {1.0, 0.5};
    SetAngle(c, 0);
    SetFactor(c, 1);
  }

  // Gives the page point alone, before the device scales. With the settings above, (0, 0) becomes
  // x (0 + 1) * 24 = 24 and y 479 - 0.5 * 24 = 467.
  Point Page(double x, double y) { return ConvertXY(c, {x, y}).Page(); }

  Context c;
};

// The angle is in degrees. Offsets along x are enough to tell the stages apart: at 90 degrees an
// object offset of 1 shows up in y (443), while a delta of 1 stays in x (48).
struct ConversionCase {
  const char* name;
  double angle, objectX, deltaX, factor;
  double x, y;
  double px, py;
};

// Page x is held to -1600..2400. The upward distance is held to -1000..1500 before it is taken
// from 479, so the top limit reads 479 - 1500. With factor 2, the point (1, 1) gives x (2 + 1) *
// 24 = 72 and y 479 - (2 + 0.5) * 24 = 419.
TEST_F(CoordinatesTest, ConvertXYAppliesObjectRotationDeltaScaleMarginAndClamp) {
  const ConversionCase cases[] = {
      {"origin", 0, 0, 0, 1, 0, 0, 24, 467},
      {"rotated", 90, 0, 0, 1, 1, 0, 24, 443},
      {"object is rotated", 90, 1, 0, 1, 0, 0, 24, 443},
      {"delta is not rotated", 90, 0, 1, 1, 0, 0, 48, 467},
      {"factor scales, margin not", 0, 0, 0, 2, 1, 1, 72, 419},
      {"delta is scaled", 0, 0, 1, 2, 0, 0, 72, 467},
      {"right clamp", 0, 0, 0, 1, 300, 0, 2400, 467},
      {"left clamp", 0, 0, 0, 1, -300, 0, -1600, 467},
      {"top clamp", 0, 0, 0, 1, 0, 100, 24, 479 - 1500},
      {"bottom clamp", 0, 0, 0, 1, 0, -100, 24, 479 + 1000},
      {"inf (0 x inf is NaN)", 0, 0, 0, 1, kInf, 0, 2400, 479 + 1000},
      {"NaN takes the lower bound", 0, 0, 0, 1, kNaN, kNaN, -1600, 479 + 1000},
  };
  // The cases share c, so each one sets angle, offsets and factor anew and inherits nothing from
  // the case before.
  for (const ConversionCase& t : cases) {
    SCOPED_TRACE(t.name);
    SetAngle(c, t.angle);
    c.unit.object = {t.objectX, 0};
    c.unit.delta = {t.deltaX, 0};
    SetFactor(c, t.factor);
    Point p = Page(t.x, t.y);
    EXPECT_NEAR(p.x, t.px, 1e-9);
    EXPECT_NEAR(p.y, t.py, 1e-9);
  }
}

// The upward distance is multiplied by both DeviceScaleY and YAspect and then taken from
// DeviceMaxY: 12 * 0.75 * 2 = 18. NaN first becomes page x -1600 and upward -1000, which scale to
// -800 and -1500, so no NaN reaches the integer result.
TEST_F(CoordinatesTest, ConvertXYDevicePointUsesScalesAspectAndMaxY) {
  c.screen.DeviceScaleX = 0.5;
  c.screen.DeviceScaleY = 0.75;
  c.unit.YAspect = 2;
  c.screen.DeviceMaxY = 400;
  PlottedPoint p = ConvertXY(c, {0, 0});  // page 24, upward 12
  EXPECT_EQ(p.ix, 12);
  EXPECT_EQ(p.iy, 400 - 18);
  p = ConvertXY(c, {kNaN, kNaN});  // clamped before scaling
  EXPECT_EQ(p.ix, -800);
  EXPECT_EQ(p.iy, 400 + 1500);
}

// Page x is (207.333 + 1) * 24 = 5000, more than twice the window's limit, where ConvertXY stops
// at 2400. A caller of ConvertBZ has to expect points far outside the window.
TEST_F(CoordinatesTest, ConvertBZIsNotClamped) {
  const Point page = ConvertBZ(c, {207.333333333333333, 100});  // page x 5000
  EXPECT_NEAR(page.x, 5000, 1e-9);
  EXPECT_NEAR(page.y, 479 - 2412, 1e-9);
  EXPECT_NEAR(Page(207.333333333333333, 100).x, 2400, 1e-9);
}

// CheckXyDraw takes page coordinates, CheckBorderPoint takes diagram coordinates and converts them
// first. Limits only move outward: the last point shifts xmin and ymax.
TEST_F(CoordinatesTest, CheckXyDrawWidensTheExtent) {
  CheckXyDraw(c, {200, 300});
  CheckXyDraw(c, {100, 400});
  EXPECT_EQ(c.diagrams.DrawnExtent.xmin, 100);
  EXPECT_EQ(c.diagrams.DrawnExtent.xmax, 200);
  EXPECT_EQ(c.diagrams.DrawnExtent.ymin, 300);
  EXPECT_EQ(c.diagrams.DrawnExtent.ymax, 400);

  CheckBorderPoint(c, {0, 0});  // page (24, 467)
  EXPECT_EQ(c.diagrams.DrawnExtent.xmin, 24);
  EXPECT_EQ(c.diagrams.DrawnExtent.ymax, 467);
}

TEST_F(CoordinatesTest, MirrorAxisIsFixedBySetFactorAndWidensTheExtent) {
  c.unit.mirror = 2;
  c.unit.MirrorOn = 1;
  SetFactor(c, 1);  // axis at page x 72
  // The axis is (2 + 1) * 24 = 72. It is kept doubled so that a mirror image is one subtraction,
  // 144 - x; MirrorPageX20 holds it with one more decimal digit.
  EXPECT_EQ(c.coordinates.MirrorPageX2, 144);
  EXPECT_EQ(c.unit.MirrorPageX20, 1440);
  EXPECT_EQ(c.unit.MirrorDeviceX2, 144);

  // One point moves both sides, because its image at 144 - 30 = 114 is added too.
  CheckXyDraw(c, {30, 100});
  EXPECT_EQ(c.diagrams.DrawnExtent.xmin, 30);
  EXPECT_EQ(c.diagrams.DrawnExtent.xmax, 114);

  // Rotation and offsets do not move the axis; only SetFactor does.
  SetAngle(c, 90);
  c.unit.object = {5, 5};
  EXPECT_EQ(c.coordinates.MirrorPageX2, 144);
  SetFactor(c, 2);  // (2 + 5) turned to (-5, 7): page x (-10 + 1) * 24
  EXPECT_EQ(c.coordinates.MirrorPageX2, -432);
}

// The batch must widen the extent exactly as the points one by one do:
// turned, scaled, mirrored and with points beyond the page window.
TEST_F(CoordinatesTest, CheckBorderPointsWidensAsCheckBorderPointDoes) {
  // The huge, NaN and infinite points end on the limits of the window, which is why the last
  // checks can name fixed values for both passes.
  const Point points[] = {{0.3, 0.7}, {-2.5, 1.25}, {1e6, -3},   {kNaN, 2},
                          {4, -kInf}, {0.1, 0.2},   {7.77, 3.33}};
  auto configure = [](Context& to, bool mirrored) {
    to.unit.margin = {1.0, 0.5};
    to.unit.mirror = 1.5;
    to.unit.MirrorOn = mirrored ? 1 : 0;
    to.unit.object = {0.25, -0.5};
    to.unit.delta = {0.125, 0.375};
    SetAngle(to, 33);
    SetFactor(to, 0.7);
  };
  for (const bool mirrored : {false, true}) {
    Context single;
    configure(single, mirrored);
    for (const Point& p : points) CheckBorderPoint(single, p);
    // single is new in each pass but c is reused. Without a fresh Extent the second pass would
    // keep the limits of the first, and a missing widening could go unnoticed.
    c.diagrams.DrawnExtent = Extent();
    configure(c, mirrored);
    CheckBorderPoints(c, points, static_cast<int>(std::size(points)));
    EXPECT_EQ(c.diagrams.DrawnExtent.xmin, single.diagrams.DrawnExtent.xmin) << mirrored;
    EXPECT_EQ(c.diagrams.DrawnExtent.xmax, single.diagrams.DrawnExtent.xmax) << mirrored;
    EXPECT_EQ(c.diagrams.DrawnExtent.ymin, single.diagrams.DrawnExtent.ymin) << mirrored;
    EXPECT_EQ(c.diagrams.DrawnExtent.ymax, single.diagrams.DrawnExtent.ymax) << mirrored;
    // Clamped to the page window, never NaN.
    EXPECT_EQ(c.diagrams.DrawnExtent.xmax, 2400) << mirrored;
    EXPECT_EQ(c.diagrams.DrawnExtent.ymax, 479 + 1000) << mirrored;
  }
}

// The answer is true only if each point, and its image when the mirror is on, lies strictly
// between the limits; the edge counts as outside. The box here is x 24..240 and y 300..467. One
// failing point makes the whole answer false.
TEST_F(CoordinatesTest, InsideDrawnExtentAsksForRoomInsideTheBox) {
  const Point far{0, 0};  // page (24, 467)
  EXPECT_FALSE(InsideDrawnExtent(c, &far, 1)) << "empty extent";
  CheckXyDraw(c, {24, 300});
  CheckXyDraw(c, {240, 467});
  struct Case {
    Point point;
    bool inside;
  };
  const Case cases[] = {
      {{1, 1}, true},        // page (48, 443)
      {{0, 0}, false},       // on the corner
      {{8, 3}, true},        // page (216, 347)
      {{9, 3}, false},       // on the right edge x 240
      {{9.5, 3}, false},     // beyond it
      {{1, 7.5}, false},     // above the top y 300
      {{kNaN, 1}, false},
      {{1, kInf}, false},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(InsideDrawnExtent(c, &k.point, 1), k.inside) << k.point.x << "," << k.point.y;
  }
  const Point both[] = {{1, 1}, {9, 3}};
  EXPECT_FALSE(InsideDrawnExtent(c, both, 2));
  // Mirrored about page x 72 the point at page x 216 lands at -72.
  c.unit.mirror = 2;
  c.unit.MirrorOn = 1;
  SetFactor(c, 1);
  // The same point was accepted above without the mirror, so the refusal comes from its image
  // alone.
  const Point mirrored{8, 3};
  EXPECT_FALSE(InsideDrawnExtent(c, &mirrored, 1));
  const Point nearAxis{2, 3};  // page x 72, its own image
  EXPECT_TRUE(InsideDrawnExtent(c, &nearAxis, 1));
}

// When InsideDrawnExtent lets a curve through, walking it point by point
// must leave the extent the same to the bit: curves of a turned, scaled,
// mirrored diagram, many of them close to the edges.
TEST_F(CoordinatesTest, CurvesInsideTheExtentNeverWidenIt) {
  c.unit.mirror = 1.5;
  c.unit.MirrorOn = 1;
  c.unit.object = {0.25, -0.5};
  c.unit.delta = {0.125, 0.375};
  SetAngle(c, 33);
  SetFactor(c, 0.7);
  // Two points and their mirror images span the box against which the random curves are measured.
  CheckBorderPoint(c, {-3, -3});
  CheckBorderPoint(c, {6, 6});
  uint64_t seed = 12345;
  // A fixed seed and unsigned arithmetic, which wraps on overflow, give the same curves in each
  // run. The top 53 bits divided by 2^53 lie in [0, 1), so control coordinates fall between -3 and
  // 6.
  const auto next = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(seed >> 11) / static_cast<double>(1ULL << 53);
  };
  int accepted = 0;
  for (int k = 0; k < 2000; ++k) {
    Point p[4];
    for (Point& q : p) q = {-3 + 9 * next(), -3 + 9 * next()};
    if (!InsideDrawnExtent(c, p, 4)) continue;
    ++accepted;
    const Extent before = c.diagrams.DrawnExtent;
    // A Bezier curve stays within the convex hull of its control points, so accepting those four
    // has to cover the samples, rounding included. The samples run from 1/201 to 200/201; the two
    // ends are control points themselves.
    const BezierPolynomial curve(p[0], p[1], p[2], p[3]);
    Point samples[200];
    for (int i = 0; i < 200; ++i) samples[i] = curve.At((i + 1) / 201.0);
    CheckBorderPoints(c, samples, 200);
    // ASSERT stops at the first curve that moves a limit, since a widened box would change the
    // answer for the curves after it.
    ASSERT_EQ(c.diagrams.DrawnExtent.xmin, before.xmin) << k;
    ASSERT_EQ(c.diagrams.DrawnExtent.xmax, before.xmax) << k;
    ASSERT_EQ(c.diagrams.DrawnExtent.ymin, before.ymin) << k;
    ASSERT_EQ(c.diagrams.DrawnExtent.ymax, before.ymax) << k;
  }
  // If nearly all curves were refused, the loop would pass without having compared much.
  EXPECT_GT(accepted, 100);
}

// SetFactor is called with a mirror set, yet without MirrorOn no image is added: xmax stays 30 and
// does not become 144 - 30 = 114.
TEST_F(CoordinatesTest, MirrorOffDoesNotWiden) {
  c.unit.mirror = 2;
  SetFactor(c, 1);
  CheckXyDraw(c, {30, 100});
  EXPECT_EQ(c.diagrams.DrawnExtent.xmax, 30);
}

// A mirror other than 0 carries the factor into the axis, and 1e300 fits no integer type. At the
// origin an infinite factor also yields 0 x inf, a NaN, which has to end as a finite point inside
// the window.
TEST_F(CoordinatesTest, SetFactorWithHugeValuesStaysDefined) {
  c.unit.mirror = 1;
  for (double f : {kInf, -kInf, kNaN, 1e300}) {
    SetFactor(c, f);
    Point p = Page(0, 0);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_GE(p.x, -1600);
    EXPECT_LE(p.x, 2400);
  }
}

// The sine and cosine are stored beside the angle, so an angle written directly to the field would
// leave them out of step.
TEST_F(CoordinatesTest, SetAngleKeepsDegreesAndItsCosineAndSine) {
  SetAngle(c, 30);
  EXPECT_EQ(c.unit.angle, 30);
  EXPECT_NEAR(c.unit.CosAngle, std::sqrt(3) / 2, 1e-12);
  EXPECT_NEAR(c.unit.SinAngle, 0.5, 1e-12);
}

// Unit 3 gets distinctive values, then the current settings are overwritten with others, so that a
// field missed by the restore shows up.
TEST_F(CoordinatesTest, UnitSaveAndRestoreRoundTripTheCoordinateEnvironment) {
  c.unit.margin = {3, 4};
  c.unit.delta = {5, 6};
  c.unit.object = {7, 8};
  c.unit.mirror = 2;
  c.unit.MirrorOn = 1;
  SetAngle(c, 30);
  SetFactor(c, 2);
  c.unit.YAspect = 1.5;
  c.unit.fillcolor = 4;
  c.unit.points[PointIndex('B')] = {1, 2, 1};
  c.unit.ProjectionMatrix[2] = 9;
  UnitStatusSave(c, 3, 1);
  // The doubled axis is about 988 here and 0 after the reset below. The two have to differ, or the
  // last checks could not tell a restored axis from an untouched one.
  const int16_t pageMirror = c.coordinates.MirrorPageX2;
  const int16_t pageMirror10 = c.unit.MirrorPageX20;
  const int16_t deviceMirror = c.unit.MirrorDeviceX2;

  c.unit.margin = {0, 0};
  c.unit.delta = {0, 0};
  c.unit.object = {0, 0};
  c.unit.mirror = 0;
  c.unit.MirrorOn = 0;
  SetAngle(c, 0);
  SetFactor(c, 1);
  c.unit.YAspect = 1;
  c.unit.fillcolor = 2;
  c.unit.points[PointIndex('B')] = {};
  NormalProjection(c);
  c.coordinates.ProjectionOn = 1;
  const int16_t currentPageMirror = c.coordinates.MirrorPageX2;

  // MirrorPageX2 still belongs to the settings before the restore until SetFactor runs again.
  UnitStatusRestore(c, 3);
  EXPECT_EQ(c.unit.margin.x, 3);
  EXPECT_EQ(c.unit.margin.y, 4);
  EXPECT_EQ(c.unit.delta.y, 6);
  EXPECT_EQ(c.unit.object.x, 7);
  EXPECT_EQ(c.unit.mirror, 2);
  EXPECT_EQ(c.unit.MirrorOn, 1);
  EXPECT_EQ(c.unit.angle, 30);
  EXPECT_NEAR(c.unit.SinAngle, 0.5, 1e-12);
  EXPECT_EQ(c.unit.factor, 2);
  EXPECT_EQ(c.unit.YAspect, 1.5);
  EXPECT_EQ(c.unit.fillcolor, 4);
  EXPECT_EQ(c.unit.points[PointIndex('B')].defined, 1);
  EXPECT_EQ(c.unit.points[PointIndex('B')].y, 2);
  EXPECT_EQ(c.unit.ProjectionMatrix[2], 9);
  EXPECT_EQ(c.unit.MirrorPageX20, pageMirror10);
  EXPECT_EQ(c.unit.MirrorDeviceX2, deviceMirror);
  // Neither the doubled page axis nor the projection flag belongs to a unit.
  EXPECT_EQ(c.coordinates.MirrorPageX2, currentPageMirror);
  EXPECT_NE(c.coordinates.MirrorPageX2, pageMirror);
  EXPECT_EQ(c.coordinates.ProjectionOn, 1);
}

// A save with 0 as its last argument leaves the unit undefined, so restoring unit 4 keeps margin 2
// and does not bring back 9. The loop at the end shows that saving to 11 and -1 marked no unit
// either.
TEST_F(CoordinatesTest, UnitsOutOfRangeOrNeverSavedAreIgnored) {
  UnitStatusSave(c, 11, 1);
  UnitStatusSave(c, -1, 1);
  c.unit.margin = {9, 9};
  UnitStatusSave(c, 4, 0);  // saved but not defined
  c.unit.margin = {2, 2};
  UnitStatusRestore(c, 4);
  UnitStatusRestore(c, 11);
  UnitStatusRestore(c, -1);
  EXPECT_EQ(c.unit.margin.x, 2);
  for (const UnitStatus& u : c.coordinates.units) EXPECT_EQ(u.defined, 0);
}

// The cap is 30000 and the sign of a difference does not matter: (30000, -30000) gives 30000 where
// the true distance is 42426. With 29999 on one axis the distance is measured, so a result can
// exceed the cap.
TEST(CoordinatesDistance, PointDistanceCapsOnlyWhenBothAxesAreFar) {
  struct Case {
    double x1, y1, x2, y2, expected;
  };
  const Case cases[] = {
      {0, 0, 3, 4, 5},
      {1, 1, 1, 1, 0},
      {0, 0, 30000, -30000, 30000},
      {0, 0, 40000, 0, 40000},
      {0, 0, 40000, 29999, 49999.4},  // one axis near: measured
  };
  for (const Case& t : cases) {
    EXPECT_NEAR(PointDistance({t.x1, t.y1}, {t.x2, t.y2}), t.expected, 0.01) << t.x2 << " " << t.y2;
  }
}

TEST(CoordinatesDistance, BezierCurveLengthFollowsTheCurve) {
  EXPECT_NEAR(BezierCurveLength({{0, 0}, {1, 0}, {2, 0}, {3, 0}}), 3, 1e-9);
  // Control points bunched at one end: the length is still the chord.
  EXPECT_NEAR(BezierCurveLength({{0, 0}, {0, 0}, {0, 0}, {3, 4}}), 5, 1e-9);
  // The usual quarter-circle approximation of radius 10.
  const double k = 5.5228;
  // With control points at 0.55228 of the radius the curve stays close to the circle, whose
  // quarter is 2 * pi * 10 / 4 = 15.708.
  EXPECT_NEAR(BezierCurveLength({{10, 0}, {10, k}, {k, 10}, {0, 10}}), 5 * std::numbers::pi, 0.01);
}

// phi is the direction of the pair (a, cc) around the full circle, theta the rise of b over the
// length of that pair: (1, -2, 0) gives 90 and atan(-2 / 1) = -63.43 degrees. The quotient a / cc
// alone would not do, as it is the same for (1, 1) and (-1, -1).
TEST_F(CoordinatesTest, ComputeProjectionAnglesInEveryQuadrant) {
  struct Case {
    double a, b, cc;
    double phiDegrees, thetaDegrees;
  };
  const Case cases[] = {
      {1, 0, 1, 45, 0},
      {1, 0, -1, 135, 0},
      {-1, 0, -1, 225, 0},
      {-1, 0, 1, -45, 0},
      {0, 1, 1, 0, 45},
      {3, 0, 1, 90 - std::atan(1.0 / 3) * 180 / std::numbers::pi, 0},
      {1, -2, 0, 90, -63.4349488},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(testing::Message() << t.a << " " << t.b << " " << t.cc);
    c.coordinates.ProjectionOn = 0;
    // The rows passed in are all 7, so an entry that was not written would stand out.
    const ProjectionRows m = ComputeProjection(c, t.a, t.b, t.cc, {7, 7, 7, 7, 7, 7});
    const double phi = t.phiDegrees * std::numbers::pi / 180;
    const double theta = t.thetaDegrees * std::numbers::pi / 180;
    EXPECT_NEAR(m[0], std::cos(phi), 1e-6);
    EXPECT_EQ(m[1], 0);
    EXPECT_NEAR(m[2], -std::sin(phi), 1e-6);
    EXPECT_NEAR(m[3], -std::sin(phi) * std::sin(theta), 1e-6);
    EXPECT_NEAR(m[4], std::cos(theta), 1e-6);
    EXPECT_NEAR(m[5], -std::cos(phi) * std::sin(theta), 1e-6);
    EXPECT_EQ(c.coordinates.ProjectionOn, 1);
  }
}

// With a and cc as small as 0.005 there is no direction to take phi from. The first four entries
// keep what was passed in, and only the last two are set, to 0 and -1.
TEST_F(CoordinatesTest, ComputeProjectionFromAboveSetsOnlyTheHeightRow) {
  const ProjectionRows m = ComputeProjection(c, 0.005, 3, -0.005, {7, 7, 7, 7, 7, 7});
  EXPECT_EQ(m, (ProjectionRows{7, 7, 7, 7, 0, -1}));
  EXPECT_EQ(c.coordinates.ProjectionOn, 1);
}

}  // namespace
}  // namespace vek
