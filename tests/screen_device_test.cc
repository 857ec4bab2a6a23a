// Tests of the viewer's screen device: what the device operations leave on
// the raster (dash counts, strokes, fills, text placement, mirror, skip
// gate, the error message area, the diagram number) and the key reading.
#include "screen/screen_device.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "screen/window_fit.h"
#include "state/state.h"
#include "tests/support/test_support.h"

namespace vek {
namespace {

// A fresh context with a screen device over a headless back end, ready for
// the first diagram. A description unit is 24 pixels: point (x, y) lies at
// pixel (24 x, 479 - 24 y).
struct Screen {
  explicit Screen(const std::string& script = "", const std::string& snapshots = "") {
    c.io.out = console.stream();
    c.io.getenv = [](const char*) -> const char* { return nullptr; };
    dev = std::make_unique<ScreenDevice>(c, MakeHeadlessBackend(script, snapshots));
    c.device = dev.get();
    const char* argv[] = {"VekDraw"};
    dev->InitializeVekLXxxx(1, argv);
    c.paper.PaperFactor = 2;
    dev->StartDiagramGraphics();
  }
  ~Screen() { dev.reset(); }
  const Raster& r() { return dev->raster(); }

  Context c;
  std::unique_ptr<ScreenDevice> dev;
  testing::ConsoleCapture console;
};

struct InkBox {
  int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
  int count = 0;
};

// The box around every pixel other than colour 0 (white) in a region.
InkBox Ink(const Raster& r, int x1 = 0, int y1 = 0, int x2 = 639, int y2 = 479) {
  InkBox b;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      if (r.Pixel(x, y) == 0) continue;
      b = {std::min(b.x1, x), std::min(b.y1, y), std::max(b.x2, x), std::max(b.y2, y), b.count + 1};
    }
  }
  return b;
}

// Runs of inked pixels along a row (or a column).
int Runs(const Raster& r, int line, bool column) {
  int runs = 0;
  bool inRun = false;
  for (int k = 0; k < (column ? 480 : 640); ++k) {
    const bool ink = column ? r.Pixel(line, k) != 0 : r.Pixel(k, line) != 0;
    if (ink && !inRun) ++runs;
    inRun = ink;
  }
  return runs;
}

void Square(ScreenDevice& dev, double x1, double y1, double x2, double y2) {
  dev.PointToPoly(x1, y1, ' ');
  dev.PointToPoly(x2, y1, ' ');
  dev.PointToPoly(x2, y2, ' ');
  dev.PointToPoly(x1, y2, ' ');
}

TEST(ScreenDevice, StyledLinesShowTheirPiecesAndDots) {
  struct Case {
    const char* name;
    std::function<void(ScreenDevice&)> draw;
    bool column;
    int line;
    int runs;
  };
  const Case cases[] = {
      {"valley 10/0.35: 29 parts, 15 dashes",
       [](ScreenDevice& d) { d.DrawValleyFold(1, 10, 11, 10, 0.35, 10); }, false, 239, 15},
      {"valley 0.5/0.35: 3 parts, 2 dashes",
       [](ScreenDevice& d) { d.DrawValleyFold(1, 10, 11, 10, 0.35, 0.5); }, false, 239, 2},
      {"dotted 1/0.175: 5 dots with both ends",
       [](ScreenDevice& d) { d.DrawDottedLine(1, 10, 2, 10, 0.175, 1); }, false, 239, 5},
      {"mountain, flat: vertical strokes reach the row above",
       [](ScreenDevice& d) { d.DrawMountainFold(1, 10, 11, 10, 0.35, 10); }, false, 238, 14},
      {"mountain, flat: dashes and stroke middles on the line",
       [](ScreenDevice& d) { d.DrawMountainFold(1, 10, 11, 10, 0.35, 10); }, false, 239, 29},
      {"mountain, steep: horizontal strokes reach the column left",
       [](ScreenDevice& d) { d.DrawMountainFold(5, 1, 5, 11, 0.35, 10); }, true, 119, 14},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Screen s;
    k.draw(*s.dev);
    EXPECT_EQ(Runs(s.r(), k.line, k.column), k.runs);
  }
}

TEST(ScreenDevice, OneCharacterIsCentredLongerTextStandsOnItsPoint) {
  Screen s;
  s.dev->DrawString(10, 10, "A", 0);  // pixel (240, 239)
  const InkBox a = Ink(s.r());
  ASSERT_GT(a.count, 0);
  EXPECT_NEAR((a.x1 + a.x2) / 2.0, 240, 2);
  EXPECT_NEAR((a.y1 + a.y2) / 2.0, 239, 2);

  Screen t;
  t.dev->DrawString(10, 10, "AB", 0);
  const InkBox ab = Ink(t.r());
  ASSERT_GT(ab.count, 0);
  EXPECT_GE(ab.x1, 240);
  EXPECT_LE(ab.x1, 243);
  EXPECT_EQ(ab.y2, 239);
  EXPECT_LT(ab.y1, 239 - 10);
}

TEST(ScreenDevice, FillPatternsPaintTheirColours) {
  struct Case {
    int code, pattern;
    uint8_t inside;
  };
  const Case cases[] = {
      {0, 2, 15},  // fill colour code 0 is black
      {4, 2, 4},   // code 4 is red
      {7, 2, 9},   // code 7 is green
      {4, 0, 0},   // pattern 0 is white whatever the fill colour
      {4, 1, 15},  // pattern 1 black
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "code " << k.code << " pattern " << k.pattern);
    Screen s;
    s.dev->raster().SetFillStyle(FillStyle::kSolid, 7);
    s.dev->raster().Bar(150, 260, 210, 340);
    s.dev->SetFillColor(k.code);
    Square(*s.dev, 5, 5, 10, 10);  // pixels 120..240 x 239..359
    EXPECT_EQ(s.dev->DrawPolyPoints(k.pattern, 1, 1), 4);
    EXPECT_EQ(s.r().Pixel(180, 300), k.inside);
    EXPECT_EQ(s.c.polygon.PolygonCount, 0);
    EXPECT_EQ(s.c.polygon.PolygonOpen, 0);
  }
}

TEST(ScreenDevice, FillWithoutOutlineHasNoBorderAndLeavesThinLines) {
  Screen s;
  s.dev->SetPenWidth();  // pen 0.03: two pixels
  s.dev->DrawLine(1, 15, 3, 15);
  EXPECT_EQ(Ink(s.r(), 30, 100, 30, 140).count, 2);

  Square(*s.dev, 5, 5, 10, 10);
  s.dev->DrawPolyPoints(3, 0, 1);
  int lineColored = 0;
  for (int y = 230; y <= 370; ++y) {
    for (int x = 110; x <= 250; ++x) lineColored += s.r().Pixel(x, y) == 7;
  }
  EXPECT_EQ(lineColored, 0);
  // Pattern 3 paints 48 of every 64 pixels in the fill colour (2, blue).
  int blue = 0;
  for (int y = 280; y < 288; ++y) {
    for (int x = 160; x < 168; ++x) blue += s.r().Pixel(x, y) == 2;
  }
  EXPECT_EQ(blue, 48);

  s.dev->DrawLine(1, 15, 3, 15);
  s.dev->DrawLine(8, 15, 11, 15);
  EXPECT_EQ(Ink(s.r(), 220, 100, 220, 140).count, 1);
}

TEST(ScreenDevice, MirrorDrawsASecondCopy) {
  Screen s;
  s.c.unit.MirrorOn = 1;
  s.c.unit.MirrorDeviceX2 = 640;
  s.dev->DrawLine(1, 10, 2, 10);  // pixels 24..48 and 592..616
  EXPECT_EQ(Ink(s.r(), 0, 239, 639, 239).count, 2 * 25);
  EXPECT_NE(s.r().Pixel(30, 239), 0);
  EXPECT_NE(s.r().Pixel(610, 239), 0);
  Square(*s.dev, 5, 5, 10, 10);  // pixels 120..240 and 400..520
  s.dev->DrawPolyPoints(1, 1, 1);
  EXPECT_EQ(s.r().Pixel(180, 300), 15);
  EXPECT_EQ(s.r().Pixel(460, 300), 15);
}

TEST(ScreenDevice, SkipGateDrawsNothingButEmptiesThePolygon) {
  Screen s;
  s.c.diagrams.DiagramNumber = 2;
  s.c.run.TargetDiagram = 5;
  s.dev->DrawLine(1, 10, 11, 10);
  s.dev->DrawPoint({3, 3}, 1, 1);
  s.dev->DrawString(10, 10, "AB", 1);
  s.dev->InitPoly("test");
  Square(*s.dev, 5, 5, 10, 10);
  EXPECT_EQ(s.dev->DrawPolyPoints(2, 1, 1), 4);
  EXPECT_EQ(Ink(s.r()).count, 0);
  EXPECT_EQ(s.c.polygon.PolygonCount, 0);
  EXPECT_EQ(s.c.polygon.PolygonOpen, 0);

  s.c.diagrams.DiagramNumber = -5;  // the target is reached
  s.dev->DrawLine(1, 10, 11, 10);
  EXPECT_GT(Ink(s.r()).count, 0);
}

TEST(ScreenDevice, BezierJoinsAnOpenPolygonAndDrawsItsOwnOtherwise) {
  Screen s;
  s.dev->InitPoly("Polygon");
  s.dev->PointToPoly(0, 0, ' ');
  s.dev->PointToPoly(1, 1, ' ');
  s.dev->DrawBezierCurve(1, 1, 2, 5, 6, 5, 7, 1, 0.35, 0);
  EXPECT_EQ(s.c.polygon.PolygonOpen, 1);
  EXPECT_GT(s.c.polygon.PolygonCount, 10);
  EXPECT_EQ(s.c.polygon.PolygonBuffer[1].x, 0);
  EXPECT_EQ(s.c.polygon.PolygonBuffer[1].y, 479);
  EXPECT_EQ(Ink(s.r()).count, 0);
  EXPECT_EQ(s.c.run.QuitRunRequested, 0);  // no report of an unclosed polygon

  Screen t;
  t.dev->DrawBezierCurve(1, 1, 2, 5, 6, 5, 7, 1, 0.35, 0);
  EXPECT_EQ(t.c.polygon.PolygonOpen, 0);
  EXPECT_EQ(t.c.polygon.PolygonCount, 0);
  const InkBox curve = Ink(t.r());
  EXPECT_EQ(curve.x1, 24);
  EXPECT_EQ(curve.x2, 168);
}

TEST(ScreenDevice, ErrorMessageShowsTheCaretUnderTheShortenedLine) {
  Screen s;
  s.c.reader.source.fileName.Set("test.vek");
  s.c.reader.source.lineNumber = 7;
  s.c.reader.source.command = 'L';
  s.c.reader.source.subCommand = 'V';
  std::string text(140, 'x');
  s.c.reader.source.lineText.Set(text.c_str());
  s.c.reader.source.position = 130;
  s.dev->setTextLineY(16);
  s.dev->dialogue().ShowVekErrorMessage("Bad point");
  // Line 1 and the source line stand at baselines 16 and 32, the caret
  // "^(130)" at baseline 48 from x = 8 x 50, the message at 64.
  EXPECT_GT(Ink(s.r(), 0, 9, 639, 16).count, 0);
  EXPECT_GT(Ink(s.r(), 0, 25, 639, 32).count, 0);
  const InkBox caret = Ink(s.r(), 0, 41, 639, 48);
  EXPECT_GE(caret.x1, 400);
  EXPECT_LE(caret.x1, 403);
  EXPECT_LT(caret.x2, 400 + 6 * 8);
  EXPECT_GT(Ink(s.r(), 40, 57, 639, 64).count, 0);
  EXPECT_EQ(s.dev->textLineY(), 80);
}

// Two Esc bytes before the character in error are shown as "\033" each, so
// the caret moves 6 columns right to stay under that character.
TEST(ScreenDevice, ErrorCaretStaysUnderItsCharacterAfterEscapes) {
  Screen s;
  s.c.reader.source.fileName.Set("test.vek");
  s.c.reader.source.lineText.Set(("\033\033" + std::string(20, 'x')).c_str());
  s.c.reader.source.position = 10;
  s.dev->setTextLineY(16);
  s.dev->dialogue().ShowVekErrorMessage("Bad point");
  const InkBox caret = Ink(s.r(), 0, 41, 639, 48);
  EXPECT_GE(caret.x1, 8 * 16);
  EXPECT_LE(caret.x1, 8 * 16 + 3);
  // The escapes are drawn as text: the source line starts with "<\033".
  EXPECT_GT(Ink(s.r(), 8, 25, 8 * 6, 32).count, 0);
}

TEST(ScreenDevice, DiagramNumberStandsInTheTopRightCorner) {
  struct Case {
    int16_t number;
    char suffix;
    int16_t target;
    int x1, x2;  // inked columns lie within; -1: nothing drawn
  };
  const Case cases[] = {
      {3, 'b', -1, 615, 630},  // " 3b" from x 607: the blank stays white
      {2, ' ', 5, 583, 630},   // " 2 <  5" from x 575 while skipping
      {0, ' ', -1, -1, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "diagram " << k.number);
    Screen s;
    s.c.diagrams.DiagramNumber = k.number;
    s.c.diagrams.DiagramSuffix = k.suffix;
    s.c.run.TargetDiagram = k.target;
    s.dev->ShowNumberInDiagram();
    const InkBox ink = Ink(s.r());
    if (k.x1 < 0) {
      EXPECT_EQ(ink.count, 0);
      continue;
    }
    EXPECT_GE(ink.x1, k.x1);
    EXPECT_LE(ink.x2, k.x2);
    EXPECT_GE(ink.y1, 9);
    EXPECT_LE(ink.y2, 16);
  }
}

TEST(ScreenDevice, GetKeyUpperCasesBlanksExtendedKeysAndQuitsAtTheEnd) {
  const testing::TempDir dir;
  const std::string prefix = dir.path() + "/snap";
  Screen s("a\\x\\pq", prefix);
  EXPECT_EQ(s.dev->GetKey(), 'A');
  EXPECT_EQ(s.dev->GetKey(), ' ');
  EXPECT_EQ(s.c.io.QuitRequested, 0);
  EXPECT_EQ(s.dev->GetKey(), 'Q');
  EXPECT_EQ(s.c.io.QuitRequested, 1);
  EXPECT_TRUE(std::filesystem::exists(prefix + "1.png"));
  s.c.io.QuitRequested = 0;
  EXPECT_EQ(s.dev->GetKey(), 'Q');  // the script ran out
  EXPECT_EQ(s.c.io.QuitRequested, 1);
}

// Usable display areas (less panels) and the window's whole factor: a
// laptop's 1366 x 768 gets the unscaled 640 x 480 window, not a doubled one
// that would run off its bottom.
TEST(WindowFit, TheLargestWholeFactorThatFitsTheUsableArea) {
  const struct {
    int width, height, scale;
  } cases[] = {
      {1366, 768, 1}, {1366, 741, 1}, {1280, 1024, 2}, {1920, 1080, 2}, {1920, 1040, 2},
      {2560, 1440, 2}, {3840, 2160, 4}, {1300, 999, 1}, {1280, 1000, 2},
      {800, 600, 1}, {320, 240, 1},  // smaller than the screen: never below 1
      {16000, 9000, 8},              // no more than the largest factor
  };
  for (const auto& test : cases) {
    EXPECT_EQ(WindowScaleFor(test.width, test.height), test.scale)
        << test.width << " x " << test.height;
  }
}

}  // namespace
}  // namespace vek
