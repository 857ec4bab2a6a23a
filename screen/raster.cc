#include "screen/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "screen/line_walk.h"
#include "support/text_encoding.h"

#ifndef VEK_CONSOLE_FONT
#define VEK_CONSOLE_FONT "/usr/share/consolefonts/Lat15-VGA8.psf.gz"
#endif
#ifndef VEK_HERSHEY_FONT
#define VEK_HERSHEY_FONT "/usr/share/hershey-fonts/futural.jhf"
#endif

namespace vek {

namespace {

constexpr int64_t kCoordinateLimit = int64_t{1} << 24;

// The characters of a UTF-8 text (a byte that is none: U+FFFD).
std::vector<uint32_t> CodePoints(std::string_view text) {
  std::vector<uint32_t> codes;
  for (size_t at = 0; at < text.size();) codes.push_back(NextCodePoint(text, at));
  return codes;
}
constexpr int kMaxComponent = 63;
constexpr uint8_t kSolidPattern[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr uint8_t kEmptyPattern[8] = {};
// The boxes standing for characters without a font: their advance in small
// font units, about that of a capital.
constexpr int kFallbackAdvanceUnits = 18;
constexpr int kFallbackCapUnits = 21;

// The usual 16 colours of a colour screen, on the 0..63 scale.
constexpr uint8_t kStandardPalette[Raster::kColors][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

int64_t Hold(int64_t value) { return std::clamp(value, -kCoordinateLimit, kCoordinateLimit); }

int RoundToInt(double value) { return static_cast<int>(std::floor(value + 0.5)); }

}  // namespace

FontPaths DefaultFontPaths() { return {VEK_CONSOLE_FONT, VEK_HERSHEY_FONT}; }

Raster::Raster(FontPaths fonts, FontProblemHandler onFontProblem)
    : fontPaths_(std::move(fonts)), onFontProblem_(std::move(onFontProblem)) {
  Reset();
}

void Raster::Reset() {
  pixels_.assign(static_cast<size_t>(kWidth) * kHeight, 0);
  std::copy(&kStandardPalette[0][0], &kStandardPalette[0][0] + sizeof kStandardPalette,
            &palette_[0][0]);
  color_ = 15;
  SetLineStyle(LineStyle::kSolid, 0xFFFF, 1);
  SetFillStyle(FillStyle::kSolid, 15);
  SetViewport(0, 0, MaxX(), MaxY(), true);
  SetTextJustify(HorizontalJustify::kLeft, VerticalJustify::kTop);
  SetTextStyle(RasterFont::kDefault8x8, 1);
}

void Raster::SetRgbPalette(int reg, int red, int green, int blue) {
  int color = reg;
  switch (reg) {
    case 20:
      color = 6;
      break;
    case 56:
      color = 8;
      break;
    case 57:
      color = 9;
      break;
    case 63:
      color = 15;
      break;
    default:
      if (reg < 0 || reg >= kColors) return;
  }
  int rgb[3] = {red, green, blue};
  for (int k = 0; k < 3; ++k) palette_[color][k] = std::clamp(rgb[k], 0, kMaxComponent);
}

void Raster::SetColor(int color) { color_ = static_cast<uint8_t>(color & (kColors - 1)); }

void Raster::SetLineStyle(LineStyle style, uint16_t pattern, int thickness) {
  lineStyle_ = style;
  linePattern_ = style == LineStyle::kSolid ? 0xFFFF : pattern;
  thickness_ = std::clamp(thickness, 1, 3);
}

void Raster::SetFillStyle(FillStyle style, int color) {
  SetFillPattern(style == FillStyle::kSolid ? kSolidPattern : kEmptyPattern, color);
}

void Raster::SetFillPattern(const uint8_t pattern[8], int color) {
  std::copy(pattern, pattern + 8, fillPattern_);
  fillColor_ = static_cast<uint8_t>(color & (kColors - 1));
}

bool Raster::SetViewport(int x1, int y1, int x2, int y2, bool clip) {
  if (x1 < 0 || x1 > x2 || x2 > MaxX() || y1 < 0 || y1 > y2 || y2 > MaxY()) return false;
  viewport_ = {x1, y1, x2, y2};
  clip_ = clip ? viewport_ : Box{0, 0, MaxX(), MaxY()};
  return true;
}

// The viewer clears the whole screen several times a run, so this is one
// memset when the viewport spans whole rows (they lie end to end) and one
// per row otherwise; a plain loop here cost a third of a headless run.
void Raster::ClearViewport() {
  uint8_t* first = pixels_.data() + static_cast<size_t>(viewport_.y1) * kWidth + viewport_.x1;
  const size_t width = static_cast<size_t>(viewport_.x2 - viewport_.x1 + 1);
  const size_t rows = static_cast<size_t>(viewport_.y2 - viewport_.y1 + 1);
  if (width == static_cast<size_t>(kWidth)) {
    std::memset(first, 0, width * rows);
    return;
  }
  for (size_t row = 0; row < rows; ++row) std::memset(first + row * kWidth, 0, width);
}

void Raster::Put(int x, int y, Paint paint) {
  if (x < clip_.x1 || x > clip_.x2 || y < clip_.y1 || y > clip_.y2) return;
  uint8_t color = paint.color;
  if (paint.patterned) color = PatternColor(x, y);
  pixels_[static_cast<size_t>(y) * kWidth + x] = color;
}

uint8_t Raster::PatternColor(int64_t x, int64_t y) const {
  return (fillPattern_[y & 7] & (0x80 >> (x & 7))) ? fillColor_ : 0;
}

void Raster::FillRun(int64_t y, int64_t x1, int64_t x2) {
  if (x1 > x2) return;
  uint8_t* row = pixels_.data() + y * kWidth;
  const uint8_t bits = fillPattern_[y & 7];
  if (bits == 0xFF || bits == 0) {
    std::fill(row + x1, row + x2 + 1, bits == 0 ? uint8_t{0} : fillColor_);
    return;
  }
  for (int64_t x = x1; x <= x2; ++x) row[x] = (bits & (0x80 >> (x & 7))) ? fillColor_ : 0;
}

// Absolute screen coordinates. The pixel n steps along the major axis lies
// on the ideal line rounded, as Bresenham's algorithm picks it; only the
// steps inside the clipping box are visited, so huge lines cost no more
// than short ones and keep their pattern phase. A line that stays inside
// the box across its major axis is drawn without tests per pixel.
void Raster::Stroke(int64_t x1, int64_t y1, int64_t x2, int64_t y2, Paint paint, uint16_t pattern,
                    int thickness) {
  if (pattern == 0) return;
  const int64_t dx = x2 - x1, dy = y2 - y1;
  if (dx == 0 && dy == 0) {
    // A dot, as most of a dotted line is: one step, its pixels below one
    // another as on any line that is not steep.
    if (!(pattern & 0x8000) || x1 < clip_.x1 || x1 > clip_.x2) return;
    const Across across = AcrossOffsets(thickness);
    const int64_t top = std::max<int64_t>(y1 + across.low, clip_.y1);
    const int64_t bottom = std::min<int64_t>(y1 + across.high, clip_.y2);
    for (int64_t y = top; y <= bottom; ++y) {
      pixels_[y * kWidth + x1] = paint.patterned ? PatternColor(x1, y) : paint.color;
    }
    return;
  }
  // On a steep line the box's top and bottom bound the major axis.
  StrokeTarget t{pixels_.data(), clip_.x1, clip_.x2, clip_.y1, clip_.y2, fillPattern_, fillColor_};
  if (std::abs(dx) >= std::abs(dy)) {
    StrokeAlong<true>(t, x1, y1, dx, dy, paint.patterned, paint.color, pattern, thickness);
  } else {
    std::swap(t.majorLow, t.minorLow);
    std::swap(t.majorHigh, t.minorHigh);
    StrokeAlong<false>(t, y1, x1, dy, dx, paint.patterned, paint.color, pattern, thickness);
  }
}

void Raster::StyledLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  Stroke(x1, y1, x2, y2, {false, color_}, linePattern_, thickness_);
}

void Raster::Line(int x1, int y1, int x2, int y2) {
  StyledLine(Hold(x1) + viewport_.x1, Hold(y1) + viewport_.y1, Hold(x2) + viewport_.x1,
             Hold(y2) + viewport_.y1);
}

void Raster::Rectangle(int x1, int y1, int x2, int y2) {
  Line(x1, y1, x2, y1);
  Line(x2, y1, x2, y2);
  Line(x2, y2, x1, y2);
  Line(x1, y2, x1, y1);
}

void Raster::Bar(int x1, int y1, int x2, int y2) {
  int64_t left = Hold(std::min(x1, x2)) + viewport_.x1;
  int64_t right = Hold(std::max(x1, x2)) + viewport_.x1;
  int64_t top = Hold(std::min(y1, y2)) + viewport_.y1;
  int64_t bottom = Hold(std::max(y1, y2)) + viewport_.y1;
  left = std::max<int64_t>(left, clip_.x1);
  right = std::min<int64_t>(right, clip_.x2);
  top = std::max<int64_t>(top, clip_.y1);
  bottom = std::min<int64_t>(bottom, clip_.y2);
  for (int64_t y = top; y <= bottom; ++y) FillRun(y, left, right);
}

void Raster::DrawPoly(int n, const RasterPoint* points) {
  if (points == nullptr) return;
  for (int k = 0; k + 1 < n; ++k) {
    Line(points[k].x, points[k].y, points[k + 1].x, points[k + 1].y);
  }
}

// The inside of the polygon row by row: a pixel is inside when its centre
// lies left of an odd number of edges. Each edge counts from its upper end
// down to just above its lower end, so that a vertex between two edges is
// crossed once.
void Raster::FillSpans(int n, const RasterPoint* points) {
  std::vector<RasterPoint> abs(n);
  int64_t top = kCoordinateLimit, bottom = -kCoordinateLimit;
  for (int k = 0; k < n; ++k) {
    abs[k] = {static_cast<int>(Hold(points[k].x) + viewport_.x1),
              static_cast<int>(Hold(points[k].y) + viewport_.y1)};
    top = std::min<int64_t>(top, abs[k].y);
    bottom = std::max<int64_t>(bottom, abs[k].y);
  }
  top = std::max<int64_t>(top, clip_.y1);
  bottom = std::min<int64_t>(bottom, clip_.y2);
  std::vector<double> crossings;
  for (int64_t y = top; y <= bottom; ++y) {
    crossings.clear();
    for (int k = 0; k < n; ++k) {
      RasterPoint a = abs[k], b = abs[(k + 1) % n];
      if (a.y == b.y) continue;
      if (a.y > b.y) std::swap(a, b);
      if (y < a.y || y >= b.y) continue;
      crossings.push_back(a.x + double(y - a.y) * (b.x - a.x) / (b.y - a.y));
    }
    std::sort(crossings.begin(), crossings.end());
    for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
      double from = std::max<double>(std::ceil(crossings[k]), clip_.x1);
      double to = std::min<double>(std::floor(crossings[k + 1]), clip_.x2);
      FillRun(y, static_cast<int64_t>(from), static_cast<int64_t>(to));
    }
  }
}

void Raster::FillPoly(int n, const RasterPoint* points) {
  if (points == nullptr || n < 1) return;
  FillSpans(n, points);
  // The edges belong to the filled area, even when no outline is visible.
  for (int k = 0; k < n; ++k) {
    const RasterPoint& a = points[k];
    const RasterPoint& b = points[(k + 1) % n];
    Stroke(Hold(a.x) + viewport_.x1, Hold(a.y) + viewport_.y1, Hold(b.x) + viewport_.x1,
           Hold(b.y) + viewport_.y1, {true, 0}, 0xFFFF, 1);
  }
  for (int k = 0; k < n; ++k) {
    const RasterPoint& a = points[k];
    const RasterPoint& b = points[(k + 1) % n];
    Line(a.x, a.y, b.x, b.y);
  }
}

void Raster::SetTextJustify(HorizontalJustify horizontal, VerticalJustify vertical) {
  horizontal_ = horizontal;
  vertical_ = vertical;
}

void Raster::SetTextStyle(RasterFont font, int size) {
  font_ = font;
  textSize_ = std::clamp(size, 1, kMaxTextSize);
}

void Raster::SetFontPaths(FontPaths fonts) {
  fontPaths_ = std::move(fonts);
  consoleSlot_ = {};
  hersheySlot_ = {};
}

void Raster::SetFontProblemHandler(FontProblemHandler onFontProblem) {
  onFontProblem_ = std::move(onFontProblem);
}

void Raster::Report(FontSlot* slot, const std::string& message) {
  slot->missing = true;
  if (onFontProblem_) onFontProblem_(message + "; text is drawn as boxes");
}

bool Raster::EnsureFont(RasterFont font) {
  std::string error;
  if (font == RasterFont::kDefault8x8) {
    if (!consoleSlot_.tried) {
      consoleSlot_ = {true, false};
      BitmapFont loaded;
      if (!LoadPsfFont(fontPaths_.console, &loaded, &error)) {
        Report(&consoleSlot_, error);
      } else if (loaded.width != 8 || loaded.height != 8) {
        Report(&consoleSlot_, fontPaths_.console + ": not an 8 x 8 font");
      } else {
        console_ = std::move(loaded);
      }
    }
    return !consoleSlot_.missing;
  }
  if (!hersheySlot_.tried) {
    hersheySlot_ = {true, false};
    if (!LoadHersheyFont(fontPaths_.hershey, &hershey_, &error)) Report(&hersheySlot_, error);
  }
  return !hersheySlot_.missing;
}

bool Raster::FontMissing(RasterFont font) { return !EnsureFont(font); }

double Raster::StrokeScale() const {
  int capUnits = hersheySlot_.missing ? kFallbackCapUnits : hershey_.baseline - hershey_.capTop;
  return 2.0 * textSize_ / capUnits;
}

// The stroke font has ASCII only: a Latin-1 letter is drawn as the letter
// it is built on, any other character as '?', so that none goes missing.
const StrokeGlyph* Raster::StrokeGlyphOf(uint32_t code) const {
  if (hersheySlot_.missing) return nullptr;
  const StrokeGlyph* glyph = hershey_.Glyph(code);
  const char base = BaseLetter(code);
  if (glyph == nullptr && base != '\0') glyph = hershey_.Glyph(static_cast<unsigned char>(base));
  if (glyph == nullptr) glyph = hershey_.Glyph('?');
  return glyph;
}

int Raster::StrokeAdvanceUnits(uint32_t code) const {
  const StrokeGlyph* glyph = StrokeGlyphOf(code);
  return glyph == nullptr ? kFallbackAdvanceUnits : glyph->right - glyph->left;
}

int Raster::TextWidth(std::string_view text) {
  if (font_ == RasterFont::kDefault8x8) {
    return static_cast<int>(8 * textSize_ * CodePoints(text).size());
  }
  EnsureFont(RasterFont::kSmall);
  int64_t units = 0;
  for (uint32_t code : CodePoints(text)) units += StrokeAdvanceUnits(code);
  return RoundToInt(units * StrokeScale());
}

int Raster::TextHeight() const {
  return font_ == RasterFont::kDefault8x8 ? 8 * textSize_ : 2 * textSize_;
}

// The bitmap font's box is TextWidth x TextHeight pixels. The stroked font
// draws through pixel centres, so its capitals reach one pixel further: from
// the cap row to the base line row TextHeight below it.
void Raster::OutTextXY(int x, int y, std::string_view text) {
  bool bitmap = font_ == RasterFont::kDefault8x8;
  EnsureFont(font_);
  int64_t width = TextWidth(text) + (bitmap ? 0 : 1);
  int64_t height = TextHeight() + (bitmap ? 0 : 1);
  int64_t left = Hold(x) + viewport_.x1;
  int64_t top = Hold(y) + viewport_.y1;
  if (horizontal_ == HorizontalJustify::kCenter) left -= width / 2;
  if (horizontal_ == HorizontalJustify::kRight) left -= width - 1;
  if (vertical_ == VerticalJustify::kCenter) top -= height / 2;
  if (vertical_ == VerticalJustify::kBottom) top -= height - 1;
  if (bitmap) {
    DrawBitmapText(left, top, text);
  } else {
    DrawStrokeText(left, top, text);
  }
}

void Raster::DrawBitmapText(int64_t left, int64_t top, std::string_view text) {
  const int64_t cell = int64_t{8} * textSize_;
  const Paint ink{false, color_};
  for (uint32_t code : CodePoints(text)) {
    // As on the screens this layer stands in for, a bitmap character that
    // does not fit wholly inside the clipping box is left out: half a
    // character over the line below would garble both.
    if (left < clip_.x1 || top < clip_.y1 || left + cell - 1 > clip_.x2 ||
        top + cell - 1 > clip_.y2) {
      left += cell;
      continue;
    }
    // The console font's Unicode table has the Latin-1 letters.
    const uint8_t* rows = consoleSlot_.missing ? nullptr : console_.Glyph(code);
    if (rows == nullptr && !consoleSlot_.missing) rows = console_.Glyph('?');
    if (rows == nullptr) {
      int64_t s = textSize_;
      int64_t x1 = left + s, y1 = top + s, x2 = left + cell - s - 1, y2 = top + cell - s - 1;
      Stroke(x1, y1, x2, y1, ink, 0xFFFF, 1);
      Stroke(x2, y1, x2, y2, ink, 0xFFFF, 1);
      Stroke(x2, y2, x1, y2, ink, 0xFFFF, 1);
      Stroke(x1, y2, x1, y1, ink, 0xFFFF, 1);
    } else {
      // The cell lies inside the clipping box, so its pixels are written
      // straight into the rows: the viewer's messages are mostly text.
      for (int64_t y = 0; y < cell; ++y) {
        const uint8_t bits = rows[y / textSize_];
        if (bits == 0) continue;
        uint8_t* row = pixels_.data() + (top + y) * kWidth + left;
        for (int64_t x = 0; x < cell; ++x) {
          if (bits & (0x80 >> (x / textSize_))) row[x] = color_;
        }
      }
    }
    left += cell;
  }
}

void Raster::DrawStrokeText(int64_t left, int64_t top, std::string_view text) {
  const double scale = StrokeScale();
  const Paint ink{false, color_};
  const int capTop = hersheySlot_.missing ? 0 : hershey_.capTop;
  int64_t penUnits = 0;
  for (uint32_t code : CodePoints(text)) {
    const StrokeGlyph* glyph = StrokeGlyphOf(code);
    if (glyph == nullptr) {
      int64_t x1 = left + RoundToInt((penUnits + 2) * scale);
      int64_t x2 = left + RoundToInt((penUnits + kFallbackAdvanceUnits - 2) * scale);
      int64_t y2 = top + TextHeight();
      Stroke(x1, top, x2, top, ink, 0xFFFF, 1);
      Stroke(x2, top, x2, y2, ink, 0xFFFF, 1);
      Stroke(x2, y2, x1, y2, ink, 0xFFFF, 1);
      Stroke(x1, y2, x1, top, ink, 0xFFFF, 1);
    } else {
      for (const auto& stroke : glyph->strokes) {
        auto at = [&](const StrokeVertex& v) {
          return RasterPoint{
              static_cast<int>(left + RoundToInt((penUnits + v.x - glyph->left) * scale)),
              static_cast<int>(top + RoundToInt((v.y - capTop) * scale))};
        };
        RasterPoint from = at(stroke.front());
        if (stroke.size() == 1) Stroke(from.x, from.y, from.x, from.y, ink, 0xFFFF, 1);
        for (size_t k = 1; k < stroke.size(); ++k) {
          RasterPoint to = at(stroke[k]);
          Stroke(from.x, from.y, to.x, to.y, ink, 0xFFFF, 1);
          from = to;
        }
      }
    }
    penUnits += StrokeAdvanceUnits(code);
  }
}

uint8_t Raster::Pixel(int x, int y) const {
  if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return 0;
  return pixels_[static_cast<size_t>(y) * kWidth + x];
}

std::array<std::array<uint8_t, 3>, Raster::kColors> Raster::PaletteRgb() const {
  std::array<std::array<uint8_t, 3>, kColors> colors{};
  for (int k = 0; k < kColors; ++k) {
    for (int c = 0; c < 3; ++c) {
      colors[static_cast<size_t>(k)][static_cast<size_t>(c)] =
          static_cast<uint8_t>((palette_[k][c] * 255 + 31) / 63);
    }
  }
  return colors;
}

std::vector<uint8_t> Raster::ToRgb() const {
  const auto colors = PaletteRgb();
  std::vector<uint8_t> rgb(pixels_.size() * 3);
  for (size_t k = 0; k < pixels_.size(); ++k) {
    const auto& color = colors[pixels_[k]];
    for (size_t c = 0; c < 3; ++c) rgb[3 * k + c] = color[c];
  }
  return rgb;
}

}  // namespace vek
