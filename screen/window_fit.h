// How large the viewer's window opens: the 640 x 480 screen enlarged by a
// whole factor, so that every screen pixel stays a square of window pixels.
#pragma once

namespace vek {

/// Room kept below the usable area of the display for a window manager's
/// title bar and frame, which the usable area does not count.
constexpr int kWindowFrameAllowance = 40;
/// No window is opened larger than this factor.
constexpr int kMaxWindowScale = 8;

/// The largest whole factor (at least 1) by which the 640 x 480 screen, with
/// its frame, fits a usable display area of `width` x `height` pixels.
int WindowScaleFor(int width, int height);

}  // namespace vek
