// The font files behind the screen raster's text: bitmap console fonts in the
// PSF 1 and PSF 2 formats (gzip-compressed or plain) for the 8 x 8 default
// font, and Hershey stroke fonts (.jhf) for the small stroked font.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace vek {

/// A bitmap font. Each glyph is height rows of (width + 7) / 8 bytes; the
/// most significant bit of a row's first byte is its leftmost pixel.
struct BitmapFont {
  int width = 0;
  int height = 0;
  int glyphCount = 0;
  std::vector<uint8_t> bitmaps;
  /// Unicode code point to glyph index; empty when the file has no table,
  /// and then a code point is its own glyph index.
  std::unordered_map<uint32_t, int> glyphOfCode;

  int RowBytes() const { return (width + 7) / 8; }
  /// The rows of the glyph for a code point, or null when there is none.
  const uint8_t* Glyph(uint32_t code) const;
};

/// Reads a PSF 1 or PSF 2 font. False, with the reason in *error, when the
/// file cannot be read or is not a sound PSF font; *font is then unchanged.
bool LoadPsfFont(const std::string& path, BitmapFont* font, std::string* error);

/// One vertex of a stroke glyph in font units, y downward.
struct StrokeVertex {
  int x = 0;
  int y = 0;
};

/// A stroke glyph: its horizontal extent (the advance is right - left) and
/// its pen-down runs of vertices.
struct StrokeGlyph {
  int left = 0;
  int right = 0;
  std::vector<std::vector<StrokeVertex>> strokes;
};

/// A stroke font; glyph i stands for code point firstCode + i. capTop and
/// baseline are the y of the top and the foot of the capitals.
struct StrokeFont {
  uint32_t firstCode = 32;
  std::vector<StrokeGlyph> glyphs;
  int capTop = -12;
  int baseline = 9;

  /// The glyph for a code point, or null when there is none.
  const StrokeGlyph* Glyph(uint32_t code) const;
};

/// Reads a Hershey font in the .jhf layout: per glyph a five-column number,
/// a three-column count of coordinate pairs and the pairs as letters offset
/// from 'R' (the first pair the left and right extent, " R" a pen lift);
/// the pairs may run on over several lines. Glyphs stand in file order from
/// the blank on. The capitals' height is taken from the "H" glyph. False,
/// with the reason in *error, when the file cannot be read or is malformed.
bool LoadHersheyFont(const std::string& path, StrokeFont* font, std::string* error);

}  // namespace vek
