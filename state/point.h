// A point or vector in description units, with the few non-mutating
// helpers the drawing code needs.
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

}  // namespace vek
