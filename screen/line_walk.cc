#include "screen/line_walk.h"

#include <algorithm>
#include <cstdlib>

#include "screen/raster.h"

namespace vek {

namespace {

// floor(a / n) for n > 0.
int64_t FloorQuotient(int64_t a, int64_t n) {
  int64_t q = a / n;
  return (a % n < 0) ? q - 1 : q;
}

// The visible steps of a line along its major axis. Step n lies at
// major0 + direction * n and at minor0 + floor((2 n minorDelta + steps) /
// (2 steps)) across; the walk keeps that quotient with its remainder, held
// as an error term in [0, denominator) that overflows whenever the minor
// coordinate moves one pixel in minorSign.
struct LineWalk {
  int64_t direction;
  int64_t major, minor;  // the first visible step's pixel
  int64_t count;
  int64_t minorSign;
  int64_t error, increment, denominator;
  unsigned phase;  // the first visible step's place in the pattern
};

// kChecked tests each pixel against the clipping box across the line (the
// major axis is clipped already); kPatterned takes each pixel's colour from
// the fill pattern; kSolid ignores the line pattern; kLow..kHigh are the
// offsets across a thick line. Positions are indexes, not pointers, since a
// clipped line may run far outside the screen.
template <bool kXMajor, bool kChecked, bool kPatterned, bool kSolid, int kLow, int kHigh>
void WalkLine(const StrokeTarget& t, const LineWalk& w, uint8_t color, uint16_t pattern) {
  constexpr int64_t kWidth = Raster::kWidth;
  constexpr int64_t kMinorUnit = kXMajor ? kWidth : 1;
  // Locals throughout: stores through the byte pointer may alias anything,
  // so that fields read in the loop would be read again on every pixel.
  uint8_t* const pixels = t.pixels;
  const int64_t minorLow = t.minorLow, minorHigh = t.minorHigh;
  const int64_t count = w.count, increment = w.increment, denominator = w.denominator;
  const int64_t direction = w.direction, minorSign = w.minorSign;
  const int64_t majorStep = kXMajor ? direction : direction * kWidth;
  const int64_t minorStep = minorSign * kMinorUnit;
  int64_t index = kXMajor ? w.minor * kWidth + w.major : w.major * kWidth + w.minor;
  int64_t major = w.major, minor = w.minor, error = w.error;
  unsigned bits = ((pattern << w.phase) | (pattern >> (16 - w.phase))) & 0xFFFF;
  for (int64_t k = 0; k < count; ++k) {
    if (kSolid || (bits & 0x8000)) {
      for (int offset = kLow; offset <= kHigh; ++offset) {
        const int64_t at = minor + offset;
        if (kChecked && (at < minorLow || at > minorHigh)) continue;
        uint8_t c = color;
        if (kPatterned) {
          const int64_t x = kXMajor ? major : at, y = kXMajor ? at : major;
          c = (t.fillPattern[y & 7] & (0x80 >> (x & 7))) ? t.fillColor : 0;
        }
        pixels[index + offset * kMinorUnit] = c;
      }
    }
    if (!kSolid) bits = ((bits << 1) | (bits >> 15)) & 0xFFFF;
    index += majorStep;
    if (kPatterned) major += direction;
    error += increment;
    if (error >= denominator) {
      error -= denominator;
      if (kChecked || kPatterned) minor += minorSign;
      index += minorStep;
    }
  }
}

template <bool kXMajor, bool kChecked, bool kPatterned, bool kSolid>
void WalkLine(const StrokeTarget& t, const LineWalk& w, uint8_t color, uint16_t pattern,
              int thickness) {
  switch (thickness) {
    case 2:
      WalkLine<kXMajor, kChecked, kPatterned, kSolid, 0, 1>(t, w, color, pattern);
      break;
    case 3:
      WalkLine<kXMajor, kChecked, kPatterned, kSolid, -1, 1>(t, w, color, pattern);
      break;
    default:
      WalkLine<kXMajor, kChecked, kPatterned, kSolid, 0, 0>(t, w, color, pattern);
  }
}

}  // namespace

template <bool kXMajor>
void StrokeAlong(const StrokeTarget& t, int64_t major0, int64_t minor0, int64_t majorDelta,
                 int64_t minorDelta, bool patterned, uint8_t color, uint16_t pattern,
                 int thickness) {
  const int64_t steps = std::abs(majorDelta);
  const int64_t direction = majorDelta < 0 ? -1 : 1;
  const int64_t first =
      std::max(direction > 0 ? t.majorLow - major0 : major0 - t.majorHigh, int64_t{0});
  const int64_t last = std::min(direction > 0 ? t.majorHigh - major0 : major0 - t.majorLow, steps);
  if (first > last) return;

  // Step n's minor offset is floor((2 n minorDelta + steps) / (2 steps)):
  // 0 at the start and minorDelta at the end, so that a line whose ends are
  // both visible needs no division. A single point (steps 0) stays at minor0.
  const int64_t denominator = 2 * std::max(steps, int64_t{1});
  int64_t quotient = 0, remainder = steps;
  if (first > 0) {
    const int64_t numerator = 2 * first * minorDelta + steps;
    quotient = FloorQuotient(numerator, denominator);
    remainder = numerator - quotient * denominator;
  }
  const int64_t lastQuotient =
      last == steps ? minorDelta : FloorQuotient(2 * last * minorDelta + steps, denominator);
  const Across across = AcrossOffsets(thickness);
  const int64_t nearest = minor0 + std::min(quotient, lastQuotient) + across.low;
  const int64_t farthest = minor0 + std::max(quotient, lastQuotient) + across.high;
  if (farthest < t.minorLow || nearest > t.minorHigh) return;

  LineWalk walk;
  walk.direction = direction;
  walk.major = major0 + direction * first;
  walk.minor = minor0 + quotient;
  walk.count = last - first + 1;
  walk.denominator = denominator;
  // Going down the minor axis, the remainder falls; its complement rises.
  walk.minorSign = minorDelta < 0 ? -1 : 1;
  walk.error = minorDelta < 0 ? denominator - 1 - remainder : remainder;
  walk.increment = 2 * std::abs(minorDelta);
  walk.phase = static_cast<unsigned>(first & 15);

  const bool inside = nearest >= t.minorLow && farthest <= t.minorHigh;
  if (patterned) {
    WalkLine<kXMajor, true, true, false>(t, walk, color, pattern, thickness);
  } else if (!inside) {
    WalkLine<kXMajor, true, false, false>(t, walk, color, pattern, thickness);
  } else if (pattern == 0xFFFF) {
    WalkLine<kXMajor, false, false, true>(t, walk, color, pattern, thickness);
  } else {
    WalkLine<kXMajor, false, false, false>(t, walk, color, pattern, thickness);
  }
}

template void StrokeAlong<true>(const StrokeTarget&, int64_t, int64_t, int64_t, int64_t, bool,
                                uint8_t, uint16_t, int);
template void StrokeAlong<false>(const StrokeTarget&, int64_t, int64_t, int64_t, int64_t, bool,
                                 uint8_t, uint16_t, int);

}  // namespace vek
