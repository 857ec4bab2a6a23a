// The walk of one clipped line over the raster's pixels, as Bresenham's
// algorithm picks them: only the steps inside the clipping box are visited,
// with the line pattern, the fill pattern and a thickness of up to three
// pixels across the line.
#pragma once

#include <cstdint>

namespace vek {

/// What a stroke paints into, seen along the line: the clipping box on its
/// major axis and across it.
struct StrokeTarget {
  uint8_t* pixels;
  int64_t majorLow, majorHigh, minorLow, minorHigh;
  const uint8_t* fillPattern;
  uint8_t fillColor;
};

/// The pixels across a thick line, as offsets from the line's own pixel.
struct Across {
  int low, high;
};

// Inline: every line and dot the raster draws asks for it.
inline Across AcrossOffsets(int thickness) {
  if (thickness == 2) return {0, 1};
  if (thickness == 3) return {-1, 1};
  return {0, 0};
}

/// A line from (major0, minor0) by the deltas, |minorDelta| <= |majorDelta|;
/// kXMajor when x is the major axis. patterned takes each pixel's colour
/// from the fill pattern instead of color.
template <bool kXMajor>
void StrokeAlong(const StrokeTarget& t, int64_t major0, int64_t minor0, int64_t majorDelta,
                 int64_t minorDelta, bool patterned, uint8_t color, uint16_t pattern,
                 int thickness);

}  // namespace vek
