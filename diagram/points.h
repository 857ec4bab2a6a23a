// Construction points: the point command D (module VekLcmnd) and the
// geometric operations behind it (module VekLdraw). Coordinates are
// description units; stored points are not transformed.
#pragma once

namespace vek {

struct Context;
struct TextFile;

/// One parsed D command, handed to DoPointCommand.
struct PointOperation {
  char target = 'A';
  /// blank, '*', '/', 'T', '+', '-', 'B', 'M', 'X' or 'r' (R form with a wrong operator)
  char op = ' ';
  int relative = 0;
  double x = 0, y = 0;
  double p1x = 0, p1y = 0, p2x = 0, p2y = 0, p3x = 0, p3y = 0;
  double value = 0;
  double dx = 0, dy = 0;
};

/// At start-up, once per program: brings up the drawing module and the
/// reader with the command line, reports the module date, traces its build
/// and gives the viewer's Mark key its routine.
void InitializeVekLCmnd(Context& c, int argc, const char* const* argv);

void PointCommand(Context& c, TextFile& file);
void DoPointCommand(Context& c, PointOperation op);
/// Draws the letter of every defined point at its position.
void MarkAllPoints(Context& c);

void PointPlus(double& x, double& y, double a, double b);
void PointTimes(double& x, double& y, double f);
/// Turns about the origin by degrees, counter-clockwise.
void PointTurn(double& x, double& y, double angle);
void PointBisectrice(Context& c, double& x, double& y, double ax, double ay, double bx,
                     double by);
void PointMirrorInLine(Context& c, double& x, double& y, double ax, double ay, double bx,
                       double by);
/// Intersection of (x, y)-(x1, y1) with (x2, y2)-(x3, y3); parallel lines are
/// reported and give the average of the four points.
void PointCrossLines(Context& c, double& x, double& y, double x1, double y1, double x2,
                     double y2, double x3, double y3);

}  // namespace vek
