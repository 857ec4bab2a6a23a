// The page preview's side of the viewer's screen: a picture of any size in
// true colour instead of the 640 x 480 palette raster, and input that keeps
// what the preview needs (named cursor keys, the wheel with the pointer's
// position, dragging, a click, a new window size).
#pragma once

#include <cairo.h>

#include <string>

namespace vek {

class WakeSources;

/// Keys the preview tells apart beyond characters, Enter, Esc and Backspace.
namespace preview_key {
constexpr int kHome = 0x201;
constexpr int kEnd = 0x202;
constexpr int kPageUp = 0x203;
constexpr int kPageDown = 0x204;
constexpr int kLeft = 0x205;
constexpr int kRight = 0x206;
constexpr int kF1 = 0x207;
}  // namespace preview_key

struct PreviewInput {
  enum class Kind { kNone, kKey, kWheel, kDrag, kResized, kClosed, kClick };
  Kind kind = Kind::kNone;
  int key = 0;            ///< kKey: a character, key::kEnter, ... or a preview_key
  double x = 0, y = 0;    ///< kWheel, kClick: the pointer, in picture pixels
  double dx = 0, dy = 0;  ///< kDrag: the move in pixels; kWheel: dy steps, up positive
};

class PreviewWindow {
 public:
  virtual ~PreviewWindow() = default;
  /// The size in pixels of the picture the window can show now.
  virtual int PictureWidth() = 0;
  virtual int PictureHeight() = 0;
  /// Shows an image surface (CAIRO_FORMAT_ARGB32) of that size, titled.
  virtual void ShowPicture(cairo_surface_t* picture, const std::string& title) = 0;
  /// Waits up to `milliseconds` for input; kNone when none came.
  virtual PreviewInput WaitInput(int milliseconds) = 0;
  /// Waits for input or until one of `wake`'s descriptors is readable, up
  /// to `milliseconds` (-1: without end); kNone after a wake or when the
  /// time ran out. A window that cannot wait on descriptors with its events
  /// keeps this default, which looks at them between waits for input of
  /// kInputStepMilliseconds.
  virtual PreviewInput WaitInputOrWake(int milliseconds, const WakeSources& wake);

  static constexpr int kInputStepMilliseconds = 20;
};

}  // namespace vek
