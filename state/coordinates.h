// Coordinate systems, units and paper (module VekLproc): the conversion of
// description points to device and page positions, the diagram's extent,
// the eleven saved units and the parallel projection.
#pragma once

#include <cstdint>

namespace vek {

struct Context;
struct Point;

/// Page units per description unit at factor 1.
constexpr double kPageUnitsPerUnit = 24;

/// Description point -> integer device point and page point (clamped to
/// -1600..2400 by -1000..1500 before the device point is made).
void ConvertXY(Context& c, double x, double y, int& ix, int& iy, double& px, double& py);
/// As ConvertXY without clamping or device point: Bezier control points.
void ConvertBZ(Context& c, double x, double y, double& px, double& py);
/// Page radius r x factor x 24 and page centre as ConvertBZ.
void ConvertRM(Context& c, double r, double x, double y, double& pr, double& px, double& py);
/// Widens DrawnExtent by a page point (and its mirror image when mirroring).
void CheckXyDraw(Context& c, double px, double py);
/// ConvertXY then CheckXyDraw.
void CheckBorderPoint(Context& c, double x, double y);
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
double PointDistance(double x1, double y1, double x2, double y2);
double BezierCurveLength(double x0, double y0, double x1, double y1, double x2, double y2,
                         double x3, double y3);
void ComputeProjection(Context& c, double a, double b, double cc, double* o0, double* o1,
                       double* o2, double* o3, double* o4, double* o5);

}  // namespace vek
