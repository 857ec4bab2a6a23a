// Message texts the diagram commands share, each written here once.
#pragma once

#include "device/device.h"
#include "state/point.h"

namespace vek {

struct Context;

/// Ends the message of a letter or a value a command refuses.
inline constexpr char kNotPermitted[] = " not permitted";

/// Two points too close together to give a direction or a length.
inline void ReportDistanceTooSmall(Context& c, Point a, Point b) {
  ReportError(c, "Distance between points (%f %f) and (%f %f) is too small", a.x, a.y, b.x, b.y);
}

}  // namespace vek
