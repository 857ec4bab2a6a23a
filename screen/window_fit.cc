/*
 * Chooses the size and place of the window within the usable display area. A positive scale is
 * taken as asked or refused with a message; otherwise the largest whole factor is tried first,
 * then a free 4 : 3 size. Each accepted size goes through Centred, which keeps the frame's
 * allowance free above the window.
 */
#include "screen/window_fit.h"

#include <algorithm>

#include "screen/raster.h"

namespace vek {

namespace {

/// A whole factor is taken when its window is at least this part of the
/// usable height; below it the window takes the height at 4 : 3.
constexpr double kWholeFactorShare = 0.8;

WindowArea Centred(const WindowArea& usable, int width, int height) {
  WindowArea area;
  area.width = width;
  area.height = height;
  area.x = usable.x + std::max(0, (usable.width - width) / 2);
  // The frame's allowance stands above the window, for its title bar.
  const int below = usable.y + kWindowFrameAllowance;
  area.y = below + std::max(0, (usable.height - kWindowFrameAllowance - height) / 2);
  return area;
}

}  // namespace

int WindowScaleFor(int width, int height) {
  const int byWidth = width / Raster::kWidth;
  const int byHeight = (height - kWindowFrameAllowance) / Raster::kHeight;
  return std::clamp(std::min(byWidth, byHeight), 1, kMaxWindowScale);
}

std::optional<WindowArea> WindowAreaFor(const WindowArea& usable, int scale,
                                        std::string& refusal) {
  const int roomHeight = usable.height - kWindowFrameAllowance;
  if (scale > 0) {
    const int width = Raster::kWidth * scale;
    const int height = Raster::kHeight * scale;
    if (width > usable.width || height > roomHeight) {
      // On 1920 x 1080, scale 3 needs 1440 rows where 1040 are left, so the message offers min(3,
      // 2) = 2.
      const int most = std::min(usable.width / Raster::kWidth, roomHeight / Raster::kHeight);
      refusal = "-scale=" + std::to_string(scale) + ": a window of " + std::to_string(width) +
                " x " + std::to_string(height) + " does not fit the usable " +
                std::to_string(usable.width) + " x " + std::to_string(usable.height) +
                " of the screen" +
                (most >= 1 ? " (at most -scale=" + std::to_string(most) + ")"
                           : " (leave -scale out)");
      return std::nullopt;
    }
    return Centred(usable, width, height);
  }
  const int whole = WindowScaleFor(usable.width, usable.height);
  // 1920 x 1080 gives factor 2, and 960 rows reach 0.8 * 1040 = 832, so it is kept. The width is
  // tested because the factor is at least 1 even on a narrower area.
  if (Raster::kHeight * whole >= kWholeFactorShare * roomHeight &&
      Raster::kWidth * whole <= usable.width) {
    return Centred(usable, Raster::kWidth * whole, Raster::kHeight * whole);
  }
  // On 1366 x 768 factor 1 fills too little (480 of 728 rows), so the height becomes min(728,
  // 1024) = 728 and the width 970, rounded down.
  const int height = std::max(Raster::kHeight / 2,
                              std::min(roomHeight, usable.width * Raster::kHeight / Raster::kWidth));
  return Centred(usable, height * Raster::kWidth / Raster::kHeight, height);
}

}  // namespace vek
