#include "screen/window_fit.h"

#include <algorithm>

#include "screen/raster.h"

namespace vek {

int WindowScaleFor(int width, int height) {
  const int byWidth = width / Raster::kWidth;
  const int byHeight = (height - kWindowFrameAllowance) / Raster::kHeight;
  return std::clamp(std::min(byWidth, byHeight), 1, kMaxWindowScale);
}

}  // namespace vek
