// Styled drawing (module VekLdraw): lines in the styles blank, B, V, M, D;
// Bezier curves in blank, B, D; arrow heads O, M, V; arcs as Bezier
// segments and arc arrows by curvature. Coordinates are description units;
// the device converts them.
#pragma once

#include "state/point.h"

namespace vek {

/// A pen factor from this on draws a bold line: the line styles raise a
/// pen below it for the lines that must stand out, and the page back ends
/// mark such lines as bold.
constexpr double kBoldPenThreshold = 1.5;

struct Context;

/// At start-up, once per program: brings up the device layer (and with it
/// the interpreter state and the support library) with the command line,
/// reports the module date and traces its build.
void InitializeVekLDraw(Context& c, int argc, const char* const* argv);

/// The device's DrawLine and DrawBezierCurve, for points.
void DeviceLine(Context& c, Point from, Point to);
void DeviceCurve(Context& c, Point p0, Point p1, Point p2, Point p3, double distance, int dotted);

/// Brackets the strokes of one styled item; inside a polygon the strokes
/// only collect points, so no unit is started or stopped there.
void StartDrawingUnit(Context& c);
void StopDrawingUnit(Context& c);

void DrawLineInStyle(Context& c, Point from, Point to, char style);
/// A curve from p0 to p3 with the control points p1 and p2.
void DrawBezierCurveInStyle(Context& c, Point p0, Point p1, Point p2, Point p3, char style);
/// Straight or circular arrow; curvature is chord / radius, signed.
void DrawArcArrowInStyle(Context& c, Point from, Point to, double curvature, double size,
                         const char* options);
/// The arc about centre from start through angle (radians, clockwise when
/// positive), as Bezier segments.
void DrawArcViaBezier(Context& c, Point centre, Point start, double angle, double size, int dotted);
/// A head at tip, aimed along the line from from to tip.
void DrawArrowHead(Context& c, Point from, Point tip, double angle, double size, char style);
/// The base of a head of this length whose tip is end, on the arc about centre.
Point FindArrowOrigin(Context& c, Point centre, Point end, double angle, double length,
                      double curvature, int bigArc);
/// Points into the polygon; draw: the polygon is drawn as an outline after them.
void DrawToPoint2(Context& c, Point p1, Point p2, int draw);
void DrawToPoint3(Context& c, Point p1, Point p2, Point p3, int draw);
void DrawToPoint4(Context& c, Point p1, Point p2, Point p3, Point p4, int draw);

}  // namespace vek
