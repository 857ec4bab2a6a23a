// The bars of the page preview's views: the banner at the top, with the
// errors of the latest conversion, whole, with file, line and column, and
// the preview's notices (the editor started, no editor, a file missing),
// each wrapped to the window's width; the hint line of the keys at the foot.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "page/diagnostic.h"

namespace vek {

struct BannerLine {
  std::string text;
  bool error = true;  ///< an error (on red), else a notice (on blue)
};

/// "crane.vek:12:5: text", the line and column left out where unknown.
std::string ErrorText(const Diagnostic& error);

/// Draws `lines` from the top of a view `width` pixels wide, each wrapped at
/// blanks to the width, no more rows than fit kMaxBannerRows; nothing for no
/// lines. Returns the banner's height in pixels.
double DrawBanner(cairo_t* cr, double width, const std::vector<BannerLine>& lines);

constexpr int kMaxBannerRows = 10;

/// Free space around what a view fits into it (a page, a diagram), and the
/// height of the hint line at its foot, in pixels.
constexpr double kPreviewMargin = 16;
constexpr double kHintHeight = 24;

/// Draws the hint line `hint` at the foot of a view `width` x `height`.
void DrawHintLine(cairo_t* cr, double width, double height, const char* hint);

}  // namespace vek
