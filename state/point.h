// A point or vector in description units (or, where a name says so, in
// page units), with the few non-mutating helpers the drawing code needs.
#pragma once

#include <cmath>

namespace vek {

struct Point {
  double x = 0;
  double y = 0;

  Point operator+(Point o) const { return {x + o.x, y + o.y}; }
  Point operator-(Point o) const { return {x - o.x, y - o.y}; }
  Point operator*(double f) const { return {x * f, y * f}; }
  Point operator/(double f) const { return {x / f, y / f}; }
  Point operator-() const { return {-x, -y}; }
  /// Turned a quarter counter-clockwise: (-y, x).
  Point TurnedLeft() const { return {-y, x}; }
  /// Turned a quarter clockwise: (y, -x).
  Point TurnedRight() const { return {y, -x}; }
  bool operator==(const Point& o) const = default;
};

inline Point operator*(double f, Point p) { return p * f; }

/// The cubic polynomial of a Bezier curve: At(0) is the start point, At(1)
/// the end point.
struct BezierPolynomial {
  BezierPolynomial(Point p0, Point p1, Point p2, Point p3)
      : start(p0), c1(3 * (p1 - p0)), c2(3 * (p2 - 2 * p1 + p0)), c3(p3 - p0 - 3 * (p2 - p1)) {}

  Point At(double t) const {
    return {((c3.x * t + c2.x) * t + c1.x) * t + start.x,
            ((c3.y * t + c2.y) * t + c1.y) * t + start.y};
  }

  Point start, c1, c2, c3;
};

}  // namespace vek
