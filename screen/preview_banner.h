// The banner at the top of the page preview: the errors of the latest
// conversion, whole, with file, line and column, and the preview's notices
// (the editor started, no editor, a file missing), each wrapped to the
// window's width.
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

}  // namespace vek
