// How large the viewer's window opens and where: large enough that a page
// of the preview is readable, wholly within the usable area of the display.
// The 640 x 480 screen is enlarged by a whole factor where that fills most
// of the display, so that every screen pixel stays a square of window
// pixels; otherwise the window takes the usable height at 4 : 3.
#pragma once

#include <optional>
#include <string>

namespace vek {

/// Room kept below the usable area of the display for a window manager's
/// title bar and frame, which the usable area does not count.
constexpr int kWindowFrameAllowance = 40;
/// No window is opened larger than this factor.
constexpr int kMaxWindowScale = 8;

/// The largest whole factor (at least 1) by which the 640 x 480 screen, with
/// its frame, fits a usable display area of `width` x `height` pixels.
int WindowScaleFor(int width, int height);

/// A rectangle of the display in pixels.
struct WindowArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

/// Where the window opens in the display's `usable` area: with `scale` 0
/// as large as the area allows (see above), with a scale the screen that
/// many times enlarged, centred. Empty, with `refusal` saying why, when the
/// window of that scale does not fit.
std::optional<WindowArea> WindowAreaFor(const WindowArea& usable, int scale,
                                        std::string& refusal);

}  // namespace vek
