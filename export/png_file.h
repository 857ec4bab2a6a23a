// A painted page (or diagram) written as a PNG file: greyscale when no
// pixel has colour, else RGB, with the filter and zlib level that measured
// fastest for pages of thin lines on white at a size no larger than
// Ghostscript's anti-aliased pictures of the same pages.
#pragma once

#include <cairo.h>

#include <cstdio>
#include <string>

namespace vek {

/// Writes the RGB24 image surface `image` to `file`; false when the file
/// cannot be made or written.
bool WritePagePng(cairo_surface_t* image, const std::string& file);
/// The same into the open file `out`, which it closes.
bool WritePagePng(cairo_surface_t* image, std::FILE* out);

}  // namespace vek
