// Coordinate systems, units and paper (module VekLproc): the conversion of
// description points to device and page positions, the diagram's extent,
// the eleven saved units and the parallel projection.
#pragma once

#include <array>
#include <cstdint>

#include "state/point.h"

namespace vek {

struct Context;

/// Page units per description unit at factor 1.
constexpr double kPageUnitsPerUnit = 24;

/// A description point converted for drawing: the device point (screen
/// pixels) and the page point (page units, y growing downward).
struct PlottedPoint {
  int ix = 0;
  int iy = 0;
  double px = 0;
  double py = 0;

  Point Page() const { return {px, py}; }
};

/// The six entries of a parallel projection: page x = m[0] x + m[1] y +
/// m[2] z, page y = m[3] x + m[4] y + m[5] z.
using ProjectionRows = std::array<double, 6>;

/// Description point -> integer device point and page point (clamped to
/// -1600..2400 by -1000..1500 before the device point is made).
PlottedPoint ConvertXY(Context& c, Point p);
/// As ConvertXY without clamping or device point: the page point of a
/// Bezier control point.
Point ConvertBZ(Context& c, Point p);
/// Widens DrawnExtent by a page point (and its mirror image when mirroring).
void CheckXyDraw(Context& c, Point page);
/// ConvertXY then CheckXyDraw of its page point: a device's every point, in
/// one call.
PlottedPoint PlotPoint(Context& c, Point p);
/// ConvertXY then CheckXyDraw.
void CheckBorderPoint(Context& c, Point p);
/// CheckBorderPoint for each of `count` points, without their per-point trace
/// records: the extent of a curve's polyline, in the same arithmetic.
void CheckBorderPoints(Context& c, const Point* points, int count);
/// Whether the page points of all `count` points (and their mirror images
/// when mirroring) lie inside DrawnExtent with room to spare for rounding:
/// then so does every point of a curve they control, whose page points
/// CheckBorderPoints would not widen the extent by.
bool InsideDrawnExtent(const Context& c, const Point* points, int count);
void SetFactor(Context& c, double f);
/// Angle in degrees, counter-clockwise.
void SetAngle(Context& c, double a);
void NormalProjection(Context& c);
void UnitStatusSave(Context& c, int unit, int defpar);
void UnitStatusRestore(Context& c, int unit);
double PointDistance(Point a, Point b);
/// Length of the polyline through 101 points of the curve (start, two
/// control points, end).
double BezierCurveLength(const Point (&curve)[4]);
/// The projection seen along the direction (a, b, cc), its entries in the
/// order of a view along z; seen from straight above only the last two
/// change and the others keep those of rows.
ProjectionRows ComputeProjection(Context& c, double a, double b, double cc, ProjectionRows rows);

}  // namespace vek
