// Construction points: the point command D (module VekLcmnd) and the
// geometric operations behind it (module VekLdraw). Coordinates are
// description units; stored points are not transformed.
#pragma once

#include "state/point.h"

namespace vek {

struct Context;
struct TextFile;

/// One parsed D command, handed to DoPointCommand.
struct PointOperation {
  char target = 'A';
  /// blank, '*', '/', 'T', '+', '-', 'B', 'M', 'X' or 'r' (R form with a wrong operator)
  char op = ' ';
  int relative = 0;
  /// The point operated on.
  Point base;
  /// The centre of an R form, the line of B and M; X crosses base-p1 with
  /// p2-p3.
  Point p1, p2, p3;
  double value = 0;
  /// The offset of + and -.
  Point offset;
};

/// At start-up, once per program: brings up the drawing module and the
/// reader with the command line, reports the module date, traces its build
/// and gives the viewer's Mark key its routine.
void InitializeVekLCmnd(Context& c, int argc, const char* const* argv);

void PointCommand(Context& c, TextFile& file);
void DoPointCommand(Context& c, PointOperation op);
/// Draws the letter of every defined point at its position.
void MarkAllPoints(Context& c);

/// Turns about the origin by degrees, counter-clockwise.
Point PointTurn(Point p, double angle);
/// A turn by a fixed angle in degrees, its cosine and sine taken once, for
/// turning many points alike; each turned point is PointTurn's.
class PointTurner {
 public:
  explicit PointTurner(double angle);
  Point operator()(Point p) const { return {p.x * cs_ - p.y * sn_, p.x * sn_ + p.y * cs_}; }

 private:
  double cs_;
  double sn_;
};
/// Where the bisector of the angle p-a-b meets the line from p to b.
Point PointBisectrice(Context& c, Point p, Point a, Point b);
Point PointMirrorInLine(Context& c, Point p, Point a, Point b);
/// Intersection of p0-p1 with p2-p3; parallel lines are reported and give
/// the average of the four points.
Point PointCrossLines(Context& c, Point p0, Point p1, Point p2, Point p3);

}  // namespace vek
