// Styled drawing (module VekLdraw): lines in the styles blank, B, V, M, D;
// Bezier curves in blank, B, D; arrow heads O, M, V; arcs as Bezier
// segments and arc arrows by curvature. Coordinates are description units;
// the device converts them.
#pragma once

namespace vek {

struct Context;

/// At start-up, once per program: brings up the device layer (and with it
/// the interpreter state and the support library) with the command line,
/// reports the module date and traces its build.
void InitializeVekLDraw(Context& c, int argc, const char* const* argv);

/// Brackets the strokes of one styled item; inside a polygon the strokes
/// only collect points, so no unit is started or stopped there.
void StartDrawingUnit(Context& c);
void StopDrawingUnit(Context& c);

void DrawLineInStyle(Context& c, double x1, double y1, double x2, double y2, char style);
void DrawBezierCurveInStyle(Context& c, double x0, double y0, double x1, double y1, double x2,
                            double y2, double x3, double y3, char style);
/// Straight or circular arrow; curvature is chord / radius, signed.
void DrawArcArrowInStyle(Context& c, double x1, double y1, double x2, double y2,
                         double curvature, double size, const char* options);
void DrawArcViaBezier(Context& c, double cx, double cy, double sx, double sy, double angle,
                      double size, int dotted);
void DrawArrowHead(Context& c, double ax, double ay, double ex, double ey, double angle,
                   double size, char style);
void FindArrowOrigin(Context& c, double cx, double cy, double ex, double ey, double angle,
                     double length, double& ox, double& oy, double curvature, int bigArc);
void DrawToPoint2(Context& c, double x1, double y1, double x2, double y2, int draw);
void DrawToPoint3(Context& c, double x1, double y1, double x2, double y2, double x3, double y3,
                  int draw);
void DrawToPoint4(Context& c, double x1, double y1, double x2, double y2, double x3, double y3,
                  double x4, double y4, int draw);

}  // namespace vek
