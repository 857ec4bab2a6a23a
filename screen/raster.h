// The viewer's pixel surface: a 640 x 480 screen of colour numbers 0..15
// with a palette, a clipping viewport, line styles, fill patterns, polygons
// and two fonts (an 8 x 8 bitmap font and a small stroked font). It offers
// the drawing operations the screen device is written against and knows
// nothing of the interpreter.
//
// Coordinates of drawing operations are screen pixels relative to the
// viewport's upper left corner, x to the right, y downward; drawing is
// clipped to the viewport (or, with clipping off, to the screen).
// Coordinates beyond +-16777216 are held there.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "screen/raster_fonts.h"

namespace vek {

struct RasterPoint {
  int x = 0;
  int y = 0;
};

enum class LineStyle { kSolid, kUserBit };
enum class FillStyle { kEmpty, kSolid };
enum class HorizontalJustify { kLeft, kCenter, kRight };
enum class VerticalJustify { kBottom, kCenter, kTop };
enum class RasterFont { kDefault8x8, kSmall };

/// Where the two fonts are read from.
struct FontPaths {
  std::string console;  // PSF bitmap font with 8 x 8 glyphs
  std::string hershey;  // Hershey stroke font (.jhf)
};

/// The paths chosen when the program was built.
FontPaths DefaultFontPaths();

/// Told once per font file that cannot be used, with the reason.
using FontProblemHandler = std::function<void(const std::string& message)>;

class Raster {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  static constexpr int kColors = 16;
  static constexpr int kMaxTextSize = 64;

  /// Fonts are read when text first needs them.
  explicit Raster(FontPaths fonts = DefaultFontPaths(), FontProblemHandler onFontProblem = {});

  /// All pixels 0, the standard 16-colour palette, colour 15, solid lines of
  /// thickness 1, solid fill in colour 15, the whole screen as clipping
  /// viewport, text left and top justified in the default font at size 1.
  void Reset();

  int MaxX() const { return kWidth - 1; }
  int MaxY() const { return kHeight - 1; }

  /// Palette register to red, green, blue on the 0..63 scale (held there).
  /// Registers 0..15 are the colours themselves; 20, 56, 57 and 63 are the
  /// hardware registers behind colours 6, 8, 9 and 15 and set those. Other
  /// registers are ignored.
  void SetRgbPalette(int reg, int red, int green, int blue);
  /// The drawing colour of lines, outlines and text; taken modulo 16.
  void SetColor(int color);
  int Color() const { return color_; }

  /// Thickness is held to 1..3: 2 adds the pixel below (or, on a steep
  /// line, to the right of) each pixel of the line, 3 both neighbours
  /// across it. A user-bit line draws its n-th pixel (from 0) when bit
  /// 15 - n mod 16 of the pattern is set; each line starts the pattern anew.
  /// The pattern is ignored for solid lines.
  void SetLineStyle(LineStyle style, uint16_t pattern, int thickness);
  /// kSolid fills with the colour, kEmpty with colour 0.
  void SetFillStyle(FillStyle style, int color);
  /// An 8 x 8 pattern, one byte per pixel row, the most significant bit the
  /// leftmost pixel; a set bit paints the colour, a clear one colour 0. The
  /// pattern is tied to screen positions: pixel (x, y) takes bit 7 - x mod 8
  /// of byte y mod 8.
  void SetFillPattern(const uint8_t pattern[8], int color);

  /// Screen corners of the new viewport. False, leaving the viewport as it
  /// was, unless 0 <= x1 <= x2 <= MaxX() and 0 <= y1 <= y2 <= MaxY().
  bool SetViewport(int x1, int y1, int x2, int y2, bool clip);
  /// Fills the whole viewport with colour 0, whatever the clipping.
  void ClearViewport();

  /// A line in the colour and line style, both end points included.
  void Line(int x1, int y1, int x2, int y2);
  /// The outline of a rectangle in the colour and line style.
  void Rectangle(int x1, int y1, int x2, int y2);
  /// A filled rectangle, corners included, in the fill style; no outline.
  void Bar(int x1, int y1, int x2, int y2);
  /// Lines through n points in turn; a closed outline repeats the first
  /// point at the end. Fewer than 2 points draw nothing.
  void DrawPoly(int n, const RasterPoint* points);
  /// Fills the polygon of n points (closed by itself) in the fill style:
  /// the pixels inside by the even-odd rule and the pixels of its edges;
  /// then outlines it, closed, in the colour and line style.
  void FillPoly(int n, const RasterPoint* points);

  /// Where OutTextXY puts the text box (TextWidth x TextHeight) against its
  /// point: left, centre or right column at x; bottom, centre or top row at
  /// y. For the small font the box is the capitals' height, standing on the
  /// base line; descenders reach below it.
  void SetTextJustify(HorizontalJustify horizontal, VerticalJustify vertical);
  /// Size is held to 1..kMaxTextSize. The default font draws each font
  /// pixel as size x size pixels; the small font's capitals are 2 x size
  /// pixels high (size 4 the common 8 pixels).
  void SetTextStyle(RasterFont font, int size);
  /// Text in the colour, font and justification. Bytes are Latin-1 code
  /// points; one the font lacks is drawn as "?". Strokes are solid and one
  /// pixel thick whatever the line style. Without its font file every
  /// character is drawn as a small box.
  void OutTextXY(int x, int y, std::string_view text);
  int TextWidth(std::string_view text);
  int TextHeight() const;
  /// True when the font's file could not be used (it is tried on demand).
  bool FontMissing(RasterFont font);
  /// New font files; they are read again when next needed.
  void SetFontPaths(FontPaths fonts);
  void SetFontProblemHandler(FontProblemHandler onFontProblem);

  /// Colour number at a screen position (not viewport relative); 0 outside.
  uint8_t Pixel(int x, int y) const;
  /// Rows of red, green, blue bytes (0..255) from the palette, top row first.
  std::vector<uint8_t> ToRgb() const;
  /// Colour numbers of all pixels, top row first.
  std::span<const uint8_t> Pixels() const { return pixels_; }
  /// The 16 colours on the 0..255 scale, as ToRgb shows them.
  std::array<std::array<uint8_t, 3>, kColors> PaletteRgb() const;

 private:
  struct Box {
    int x1, y1, x2, y2;
  };
  // How a stroke paints: in one colour, or in the fill pattern.
  struct Paint {
    bool patterned;
    uint8_t color;
  };
  struct FontSlot {
    bool tried = false;
    bool missing = false;
  };

  void Put(int x, int y, Paint paint);
  // The fill pattern's colour at a screen position.
  uint8_t PatternColor(int64_t x, int64_t y) const;
  // Pixels x1..x2 of row y in the fill pattern; the run lies inside the
  // clipping box (none when x1 > x2).
  void FillRun(int64_t y, int64_t x1, int64_t x2);
  void Stroke(int64_t x1, int64_t y1, int64_t x2, int64_t y2, Paint paint, uint16_t pattern,
              int thickness);
  void StyledLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2);
  void FillSpans(int n, const RasterPoint* points);
  bool EnsureFont(RasterFont font);
  void Report(FontSlot* slot, const std::string& message);
  void DrawBitmapText(int64_t left, int64_t top, std::string_view text);
  void DrawStrokeText(int64_t left, int64_t top, std::string_view text);
  double StrokeScale() const;
  /// The stroke glyph a character is drawn with: its own, its base letter's
  /// or '?'; null without the font.
  const StrokeGlyph* StrokeGlyphOf(uint32_t code) const;
  int StrokeAdvanceUnits(uint32_t code) const;

  std::vector<uint8_t> pixels_;
  uint8_t palette_[kColors][3] = {};
  uint8_t color_ = 15;
  LineStyle lineStyle_ = LineStyle::kSolid;
  uint16_t linePattern_ = 0xFFFF;
  int thickness_ = 1;
  uint8_t fillPattern_[8] = {};
  uint8_t fillColor_ = 15;
  Box viewport_ = {0, 0, kWidth - 1, kHeight - 1};
  Box clip_ = {0, 0, kWidth - 1, kHeight - 1};
  HorizontalJustify horizontal_ = HorizontalJustify::kLeft;
  VerticalJustify vertical_ = VerticalJustify::kTop;
  RasterFont font_ = RasterFont::kDefault8x8;
  int textSize_ = 1;

  FontPaths fontPaths_;
  FontProblemHandler onFontProblem_;
  FontSlot consoleSlot_;
  FontSlot hersheySlot_;
  BitmapFont console_;
  StrokeFont hershey_;
};

}  // namespace vek
