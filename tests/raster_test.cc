// Tests of the viewer's pixel surface: lines and their styles, fill patterns,
// polygons, viewports, text placement with small fonts written here, the
// palette and PNG files.
#include "screen/raster.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "screen/png_writer.h"
#include "tests/support/test_support.h"

namespace vek {
namespace {

namespace fs = std::filesystem;

struct InkBox {
  int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
  int count = 0;
  bool operator==(const InkBox&) const = default;
};

void PrintTo(const InkBox& b, std::ostream* os) {
  *os << "(" << b.x1 << "," << b.y1 << ")-(" << b.x2 << "," << b.y2 << ") " << b.count << " pixels";
}

// The smallest box around every pixel that is not colour 0.
InkBox Ink(const Raster& r) {
  InkBox b;
  for (int y = 0; y <= r.MaxY(); ++y) {
    for (int x = 0; x <= r.MaxX(); ++x) {
      if (r.Pixel(x, y) == 0) continue;
      b = {std::min(b.x1, x), std::min(b.y1, y), std::max(b.x2, x), std::max(b.y2, y), b.count + 1};
    }
  }
  return b;
}

InkBox Box(int x1, int y1, int x2, int y2, int count) { return {x1, y1, x2, y2, count}; }

// Fonts that do not exist, so that drawing tests never read a file.
FontPaths NoFonts() { return {"/nonexistent/vek/font.psf", "/nonexistent/vek/font.jhf"}; }

TEST(Raster, LineThicknessWidensAcrossTheLine) {
  struct Case {
    int x1, y1, x2, y2, thickness;
    InkBox ink;
  };
  const Case cases[] = {
      {10, 20, 30, 20, 1, Box(10, 20, 30, 20, 21)},
      {10, 20, 30, 20, 2, Box(10, 20, 30, 21, 42)},
      {10, 20, 30, 20, 3, Box(10, 19, 30, 21, 63)},
      {10, 20, 30, 20, 0, Box(10, 20, 30, 20, 21)},  // held to 1
      {10, 20, 30, 20, 9, Box(10, 19, 30, 21, 63)},  // held to 3
      {40, 30, 40, 10, 2, Box(40, 10, 41, 30, 42)},  // steep: widened to the right
      {40, 30, 40, 10, 3, Box(39, 10, 41, 30, 63)},
      {5, 5, 5, 5, 3, Box(5, 4, 5, 6, 3)},  // a dot
  };
  for (const Case& c : cases) {
    Raster r(NoFonts());
    r.SetLineStyle(LineStyle::kSolid, 0, c.thickness);
    r.Line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Ink(r), c.ink) << "thickness " << c.thickness << " from " << c.x1 << "," << c.y1;
  }
}

TEST(Raster, SlantedLineTakesOnePixelPerStep) {
  Raster r(NoFonts());
  r.Line(0, 0, 4, 2);
  const int rowOfColumn[] = {0, 1, 1, 2, 2};
  for (int x = 0; x <= 4; ++x) {
    for (int y = 0; y <= 2; ++y) {
      EXPECT_EQ(r.Pixel(x, y) != 0, y == rowOfColumn[x]) << x << "," << y;
    }
  }
  EXPECT_EQ(Ink(r).count, 5);
}

TEST(Raster, UserBitPatternRepeatsAlongTheLine) {
  Raster r(NoFonts());
  r.SetLineStyle(LineStyle::kUserBit, 0xC000, 1);
  r.Line(0, 3, 39, 3);
  std::vector<int> drawn;
  for (int x = 0; x < 40; ++x) {
    if (r.Pixel(x, 3)) drawn.push_back(x);
  }
  EXPECT_EQ(drawn, (std::vector<int>{0, 1, 16, 17, 32, 33}));

  // A line starting outside the viewport keeps the phase of its start.
  Raster clipped(NoFonts());
  clipped.SetViewport(20, 0, 100, 10, true);
  clipped.SetLineStyle(LineStyle::kUserBit, 0xC000, 1);
  clipped.Line(-50, 3, 39, 3);
  drawn.clear();
  for (int x = 0; x < 60; ++x) {
    if (clipped.Pixel(x, 3)) drawn.push_back(x);
  }
  EXPECT_EQ(drawn, (std::vector<int>{34, 35, 50, 51}));
}

TEST(Raster, NoPatternBitsDrawNothing) {
  Raster r(NoFonts());
  r.SetLineStyle(LineStyle::kUserBit, 0, 3);
  r.Line(0, 0, 100, 50);
  r.Rectangle(10, 10, 60, 60);
  const RasterPoint points[] = {{0, 0}, {30, 0}, {30, 30}};
  r.DrawPoly(3, points);
  EXPECT_EQ(Ink(r).count, 0);
  r.SetLineStyle(LineStyle::kSolid, 0, 1);  // a solid style ignores the pattern
  r.Rectangle(10, 10, 20, 15);
  EXPECT_EQ(Ink(r), Box(10, 10, 20, 15, 30));
}

TEST(Raster, FillPatternsPaintSetBitsAndClearTheRest) {
  struct Case {
    uint8_t pattern[8];
    bool (*painted)(int x, int y);
  };
  const Case cases[] = {
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, [](int, int) { return true; }},
      {{0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF},
       [](int x, int y) { return y % 2 == 1 || x % 2 == 0; }},
      {{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
       [](int x, int y) { return (x + y) % 2 == 0; }},
      {{0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00, 0xAA, 0x00},
       [](int x, int y) { return y % 2 == 0 && x % 2 == 0; }},
      {{0x80, 0, 0, 0, 0, 0, 0, 0x01},
       [](int x, int y) { return (x % 8 == 0 && y % 8 == 0) || (x % 8 == 7 && y % 8 == 7); }},
  };
  for (const Case& c : cases) {
    Raster r(NoFonts());
    r.SetFillStyle(FillStyle::kSolid, 5);
    r.Bar(0, 0, 40, 40);
    // Inside a viewport the pattern stays tied to screen positions.
    r.SetViewport(3, 5, 639, 479, false);
    r.SetFillPattern(c.pattern, 9);
    r.Bar(17, 15, -3, -5);  // corners in any order
    int wrong = 0;
    for (int y = 0; y <= 40; ++y) {
      for (int x = 0; x <= 40; ++x) {
        bool inside = x <= 20 && y <= 20;
        int expected = !inside ? 5 : c.painted(x, y) ? 9 : 0;
        wrong += r.Pixel(x, y) != expected;
      }
    }
    EXPECT_EQ(wrong, 0) << "pattern " << int(c.pattern[0]) << " " << int(c.pattern[1]);
  }
}

TEST(Raster, FillPolyFillsEdgesAndInsideByEvenOdd) {
  Raster r(NoFonts());
  r.SetLineStyle(LineStyle::kUserBit, 0, 1);
  r.SetFillStyle(FillStyle::kSolid, 2);
  const RasterPoint square[] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
  r.FillPoly(4, square);
  EXPECT_EQ(Ink(r), Box(10, 10, 20, 20, 121));

  // An outer square and an inner one, joined by a seam: the inner is a hole.
  Raster holed(NoFonts());
  holed.SetFillStyle(FillStyle::kSolid, 2);
  holed.SetColor(7);
  const RasterPoint ring[] = {{0, 0},   {30, 0},  {30, 30}, {0, 30},  {0, 0},
                              {10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}};
  holed.FillPoly(10, ring);
  EXPECT_EQ(holed.Pixel(15, 15), 0);
  EXPECT_EQ(holed.Pixel(5, 25), 2);
  EXPECT_EQ(holed.Pixel(25, 5), 2);
  EXPECT_EQ(holed.Pixel(30, 15), 7);  // outline in the drawing colour
  EXPECT_EQ(holed.Pixel(10, 15), 7);
  EXPECT_EQ(Ink(holed).count, 31 * 31 - 9 * 9);
}

TEST(Raster, ViewportMovesAndClipsDrawing) {
  Raster r(NoFonts());
  r.SetFillStyle(FillStyle::kSolid, 3);
  r.Bar(0, 0, 639, 479);
  ASSERT_TRUE(r.SetViewport(100, 50, 199, 149, true));
  r.ClearViewport();
  r.SetColor(7);
  r.Line(-2000000000, 10, 2000000000, 10);  // huge ends cost nothing
  r.Line(50, -100, 50, 1000);
  EXPECT_FALSE(r.SetViewport(50, 0, 20, 10, true));  // rejected, the old one stays
  r.Line(0, 99, 0, 99);
  int wrong = 0;
  for (int y = 0; y <= r.MaxY(); ++y) {
    for (int x = 0; x <= r.MaxX(); ++x) {
      bool inside = x >= 100 && x <= 199 && y >= 50 && y <= 149;
      bool stroked = inside && (y == 60 || x == 150 || (x == 100 && y == 149));
      int expected = !inside ? 3 : stroked ? 7 : 0;
      wrong += r.Pixel(x, y) != expected;
    }
  }
  EXPECT_EQ(wrong, 0);

  // Without clipping the origin still moves, but drawing reaches the screen.
  Raster unclipped(NoFonts());
  unclipped.SetViewport(100, 50, 199, 149, false);
  unclipped.Line(-10, 0, 200, 0);
  EXPECT_EQ(Ink(unclipped), Box(90, 50, 300, 50, 211));
}

// Font files made by the tests: a bitmap font whose "A" is a full block and
// a stroke font whose "H" is two posts 14 units apart, the capitals 21 high.
class RasterText : public ::testing::Test {
 protected:
  void SetUp() override {
    psf_ = fs::path(dir_.path()) / "block.psf";
    std::string psf = {0x36, 0x04, 0x00, 0x08};
    psf.resize(4 + 256 * 8, '\0');
    for (int row = 0; row < 8; ++row) psf[4 + 'A' * 8 + row] = static_cast<char>(0xFF);
    std::ofstream(psf_, std::ios::binary) << psf;
    jhf_ = fs::path(dir_.path()) / "posts.jhf";
    std::ofstream jhf(jhf_);
    for (int code = ' '; code < 'H'; ++code) jhf << "12345  1JZ\n";
    jhf << "12345  6JZKFK[ RYFY[\n";
  }
  FontPaths Made() const { return {psf_.string(), jhf_.string()}; }

  testing::TempDir dir_;
  fs::path psf_, jhf_;
};

TEST_F(RasterText, JustificationPlacesTheTextBox) {
  using H = HorizontalJustify;
  using V = VerticalJustify;
  struct Case {
    RasterFont font;
    int size;
    H h;
    V v;
    InkBox ink;
  };
  // At size 21 a stroke font unit is 2 pixels: "H" advances 32 pixels, its
  // posts stand at 2 and 30, its capitals 42 pixels above the base line.
  const Case cases[] = {
      {RasterFont::kDefault8x8, 1, H::kLeft, V::kBottom, Box(100, 193, 107, 200, 64)},
      {RasterFont::kDefault8x8, 1, H::kCenter, V::kCenter, Box(96, 196, 103, 203, 64)},
      {RasterFont::kDefault8x8, 1, H::kRight, V::kTop, Box(93, 200, 100, 207, 64)},
      {RasterFont::kDefault8x8, 2, H::kLeft, V::kTop, Box(100, 200, 115, 215, 256)},
      {RasterFont::kSmall, 21, H::kLeft, V::kBottom, Box(102, 158, 130, 200, 86)},
      {RasterFont::kSmall, 21, H::kCenter, V::kCenter, Box(86, 179, 114, 221, 86)},
      {RasterFont::kSmall, 21, H::kRight, V::kTop, Box(70, 200, 98, 242, 86)},
  };
  for (const Case& c : cases) {
    Raster r(Made());
    r.SetTextJustify(c.h, c.v);
    r.SetTextStyle(c.font, c.size);
    r.OutTextXY(100, 200, c.font == RasterFont::kDefault8x8 ? "A" : "H");
    EXPECT_EQ(Ink(r), c.ink) << "font " << int(c.font) << " size " << c.size << " justify "
                             << int(c.h) << "/" << int(c.v);
  }
}

// A bitmap character that would stick out of the clipping box is left out
// whole, so that a line drawn one row too low cannot garble the one above.
TEST_F(RasterText, BitmapCharactersThatDoNotFitAreLeftOut) {
  Raster r(Made());
  r.SetTextJustify(HorizontalJustify::kLeft, VerticalJustify::kBottom);
  r.OutTextXY(100, r.MaxY() + 1, "A");  // its lowest row would be row 480
  EXPECT_EQ(Ink(r).count, 0);
  r.OutTextXY(r.MaxX() - 11, r.MaxY(), "AA");  // the second one would cross x 639
  EXPECT_EQ(Ink(r), Box(628, 472, 635, 479, 64));
}

TEST_F(RasterText, MetricsFollowFontAndSize) {
  Raster r(Made());
  r.SetTextStyle(RasterFont::kDefault8x8, 2);
  EXPECT_EQ(r.TextWidth("AB C"), 64);
  EXPECT_EQ(r.TextHeight(), 16);
  r.SetTextStyle(RasterFont::kSmall, 4);
  EXPECT_EQ(r.TextHeight(), 8);
  EXPECT_EQ(r.TextWidth("HH"), 12);  // 32 units at 8/21 pixel
  r.SetTextStyle(RasterFont::kSmall, 1000);
  EXPECT_EQ(r.TextHeight(), 2 * Raster::kMaxTextSize);
}

TEST(Raster, MissingFontsAreReportedOnceAndDrawBoxes) {
  std::vector<std::string> reports;
  Raster r(NoFonts(), [&](const std::string& message) { reports.push_back(message); });
  for (RasterFont font : {RasterFont::kDefault8x8, RasterFont::kSmall}) {
    r.SetTextStyle(font, 2);
    r.SetTextJustify(HorizontalJustify::kLeft, VerticalJustify::kTop);
    r.OutTextXY(10, 10 + 40 * int(font), "AB");
    r.OutTextXY(10, 10 + 40 * int(font), "AB");
    EXPECT_TRUE(r.FontMissing(font));
  }
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_NE(reports[0].find("/nonexistent/vek/font.psf"), std::string::npos) << reports[0];
  EXPECT_NE(reports[1].find("/nonexistent/vek/font.jhf"), std::string::npos) << reports[1];
  // Two boxes of 12 x 12 pixels in the 16-pixel cells of the bitmap font.
  EXPECT_EQ(r.Pixel(12, 12), 15);
  EXPECT_EQ(r.Pixel(23, 23), 15);
  EXPECT_EQ(r.Pixel(17, 17), 0);
  EXPECT_EQ(r.Pixel(28, 12), 15);
  int small = 0;
  for (int y = 50; y < 70; ++y) {
    for (int x = 0; x < 100; ++x) small += r.Pixel(x, y) != 0;
  }
  EXPECT_GT(small, 0);
}

TEST(Raster, MalformedFontFilesFallBack) {
  const testing::TempDir dir;
  const fs::path bad = fs::path(dir.path()) / "bad.font";
  std::ofstream(bad) << "12345  xJZ\nnot a font\n";
  std::vector<std::string> reports;
  Raster r({bad.string(), bad.string()}, [&](const std::string& m) { reports.push_back(m); });
  EXPECT_TRUE(r.FontMissing(RasterFont::kDefault8x8));
  EXPECT_TRUE(r.FontMissing(RasterFont::kSmall));
  EXPECT_EQ(reports.size(), 2u);
}

// The files the program is built to use, when this machine has them.
TEST(Raster, InstalledFontsDrawCharacters) {
  FontPaths paths = DefaultFontPaths();
  if (!fs::exists(paths.console) || !fs::exists(paths.hershey)) {
    GTEST_SKIP() << "font files not installed";
  }
  std::vector<std::string> reports;
  Raster r(paths, [&](const std::string& m) { reports.push_back(m); });
  EXPECT_FALSE(r.FontMissing(RasterFont::kDefault8x8));
  EXPECT_FALSE(r.FontMissing(RasterFont::kSmall));
  EXPECT_TRUE(reports.empty()) << reports.front();
  auto inkOf = [&](RasterFont font, const char* text) {
    Raster one(paths);
    one.SetTextStyle(font, 4);
    one.OutTextXY(100, 100, text);
    return Ink(one);
  };
  InkBox a = inkOf(RasterFont::kDefault8x8, "A");
  EXPECT_GT(a.count, 10);
  EXPECT_GE(a.x1, 100);
  EXPECT_LE(a.x2, 131);
  EXPECT_EQ(inkOf(RasterFont::kDefault8x8, " ").count, 0);
  EXPECT_NE(inkOf(RasterFont::kDefault8x8, "B"), a);
  InkBox w = inkOf(RasterFont::kSmall, "W");
  InkBox i = inkOf(RasterFont::kSmall, "I");
  EXPECT_GT(w.x2 - w.x1, i.x2 - i.x1 + 3);
  EXPECT_EQ(i.y2 - i.y1, 8);  // capitals of size 4: 8 pixels up from the base line
}

TEST(Raster, PaletteGivesRgb) {
  Raster r(NoFonts());
  r.SetRgbPalette(0, 63, 63, 63);
  r.SetRgbPalette(20, 63, 63, 0);  // behind colour 6
  r.SetRgbPalette(57, 0, 99, -5);  // behind colour 9, held to 0..63
  r.SetRgbPalette(21, 1, 2, 3);    // no such register
  r.SetRgbPalette(3, 42, 21, 1);
  const int colors[] = {6, 9, 3, 7, 21};  // 21 draws as 5
  for (int k = 0; k < 5; ++k) {
    r.SetColor(colors[k]);
    r.Line(k, 0, k, 0);
  }
  std::vector<uint8_t> rgb = r.ToRgb();
  ASSERT_EQ(rgb.size(), 640u * 480 * 3);
  const uint8_t expected[][3] = {
      {255, 255, 0}, {0, 255, 0}, {170, 85, 4}, {170, 170, 170}, {170, 0, 170}};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(std::vector<uint8_t>(rgb.begin() + 3 * k, rgb.begin() + 3 * k + 3),
              std::vector<uint8_t>(expected[k], expected[k] + 3))
        << "pixel " << k;
  }
  EXPECT_EQ(std::vector<uint8_t>(rgb.end() - 3, rgb.end()), (std::vector<uint8_t>{255, 255, 255}));
}

std::vector<uint8_t> ReadBackRgb(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> back(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, back.data(), 0, nullptr)) return {};
  return back;
}

// The snapshot's palette file shows the pixels the RGB rows show: every
// colour, a changed palette register, both halves of a packed byte.
TEST(Raster, PalettePngShowsTheSamePixelsAsRgb) {
  Raster r(NoFonts());
  r.SetRgbPalette(0, 63, 63, 63);
  r.SetRgbPalette(20, 10, 20, 30);
  for (int color = 0; color < 16; ++color) {
    r.SetColor(color);
    r.Line(color * 3, 0, color * 3 + 40, 479);
    r.Line(color, 7, color, 7);  // neighbours in one packed byte
  }
  r.SetColor(6);
  r.Line(639, 479, 639, 479);
  const testing::TempDir dir;
  const fs::path path = fs::path(dir.path()) / "palette.png";
  ASSERT_TRUE(WritePalettePng(path.string(), 640, 480, r.Pixels(), r.PaletteRgb()));
  EXPECT_TRUE(ReadBackRgb(path) == r.ToRgb());
  EXPECT_LT(fs::file_size(path), 640u * 480u / 2);
  fs::remove(path);

  // An odd width pads the last byte of each row.
  const std::vector<uint8_t> three = {1, 2, 15, 4, 5, 6};
  ASSERT_TRUE(WritePalettePng(path.string(), 3, 2, three, r.PaletteRgb()));
  std::vector<uint8_t> expected;
  for (uint8_t k : three) {
    const auto color = r.PaletteRgb()[k];
    expected.insert(expected.end(), color.begin(), color.end());
  }
  EXPECT_TRUE(ReadBackRgb(path) == expected);
  fs::remove(path);

  EXPECT_FALSE(WritePalettePng(path.string(), 640, 479, r.Pixels(), r.PaletteRgb()));
  EXPECT_FALSE(fs::exists(path));
  if (fs::exists("/dev/full")) {
    EXPECT_FALSE(WritePalettePng("/dev/full", 640, 480, r.Pixels(), r.PaletteRgb()));
  }
}

TEST(Raster, PngRoundTrip) {
  Raster r(NoFonts());
  r.SetRgbPalette(0, 63, 63, 63);
  r.SetColor(4);
  r.SetLineStyle(LineStyle::kSolid, 0, 3);
  r.Line(0, 0, 639, 479);
  std::vector<uint8_t> rgb = r.ToRgb();
  const testing::TempDir dir;
  const fs::path path = fs::path(dir.path()) / "round.png";
  ASSERT_TRUE(WritePng(path.string(), 640, 480, rgb));

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height, 480u);
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> back(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr)) << image.message;
  EXPECT_TRUE(back == rgb);

  // Failures leave no file.
  const fs::path wrong = fs::path(dir.path()) / "wrong.png";
  EXPECT_FALSE(WritePng(wrong.string(), 640, 479, rgb));
  EXPECT_FALSE(fs::exists(wrong));
  EXPECT_FALSE(WritePng((fs::path(dir.path()) / "no_dir" / "x.png").string(), 640, 480, rgb));
  if (fs::exists("/dev/full")) {
    EXPECT_FALSE(WritePng("/dev/full", 640, 480, rgb));
    EXPECT_TRUE(fs::exists("/dev/full"));
  }
}

// Letters beyond ASCII (UTF-8): the console font shows the Latin-1 letters
// themselves, one cell each; the stroke font, which has ASCII only, draws
// an accented letter as its base letter, so that no letter goes missing.
TEST(RasterLatinLetters, BitmapFontShowsThemAndStrokeFontDrawsTheBaseLetter) {
  Raster r;
  if (r.FontMissing(RasterFont::kDefault8x8)) GTEST_SKIP() << "no console font installed";
  auto drawn = [&](RasterFont font, const char* text) {
    Raster one;
    one.SetTextStyle(font, font == RasterFont::kSmall ? 8 : 1);
    one.SetTextJustify(HorizontalJustify::kLeft, VerticalJustify::kTop);
    one.OutTextXY(10, 10, text);
    return Ink(one);
  };
  EXPECT_EQ(r.TextWidth("\xc3\xa4\xc3\x9f"), 16);  // "äß": two cells
  for (const char* letter : {"\xc3\xa4", "\xc3\xa9", "\xc3\x9f", "\xc3\x87"}) {
    const InkBox ink = drawn(RasterFont::kDefault8x8, letter);
    EXPECT_GT(ink.count, 0) << letter;
    EXPECT_NE(ink, drawn(RasterFont::kDefault8x8, "?")) << letter;
  }
  EXPECT_NE(drawn(RasterFont::kDefault8x8, "\xc3\xa4"), drawn(RasterFont::kDefault8x8, "a"));
  if (r.FontMissing(RasterFont::kSmall)) return;
  EXPECT_EQ(drawn(RasterFont::kSmall, "\xc3\xa9t\xc3\xa9"), drawn(RasterFont::kSmall, "ete"));
  EXPECT_EQ(drawn(RasterFont::kSmall, "\xe4\xb8\xad"), drawn(RasterFont::kSmall, "?"));
}

}  // namespace
}  // namespace vek
