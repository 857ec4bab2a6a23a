// Message texts the diagram commands share, each written here once.
#pragma once

#include "device/device.h"

namespace vek {

struct Context;

/// Ends the message of a letter or a value a command refuses.
inline constexpr char kNotPermitted[] = " not permitted";

/// Two points too close together to give a direction or a length.
inline void ReportDistanceTooSmall(Context& c, double x1, double y1, double x2, double y2) {
  ReportError(c, "Distance between points (%f %f) and (%f %f) is too small", x1, y1, x2, y2);
}

}  // namespace vek
