// The thin layer between the raster and the rest of the viewer: colour
// table, pen, entering and leaving the graphics screen, clearing, text
// lines, keys and the beep.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "state/state.h"
#include "screen/screen_device.h"
#include "support/conversions.h"

namespace vek {

namespace {

constexpr const char* kModule = "VekLxint";
constexpr int kLevel = trace_level::kDevice;

struct PaletteEntry {
  int reg;
  int red, green, blue;
};

// Black on white: colour 0 is the background, 7 the drawing colour.
// Registers 20, 56, 57 and 63 stand behind colours 6, 8, 9 and 15 of a
// 16-colour screen, so those colours are written under both numbers.
constexpr PaletteEntry kColorTable[] = {
    {0, 63, 63, 63},  // white
    {1, 42, 21, 0},   // brown
    {2, 0, 0, 63},    // blue
    {3, 63, 0, 63},   // magenta
    {4, 63, 0, 0},    // red
    {5, 63, 29, 0},   // orange
    {6, 63, 63, 0},   // yellow
    {20, 63, 63, 0},  // behind 6
    {7, 0, 0, 0},     // black
    {8, 0, 0, 0},     // black
    {56, 0, 0, 0},    // behind 8
    {9, 0, 63, 0},    // green
    {57, 0, 63, 0},   // behind 9
    {15, 0, 0, 0},    // black
    {63, 0, 0, 0},    // behind 15
};
constexpr int kDrawColor = 7;

/// Pen thickness in pixels per description unit of PenWidth (before the
/// one pixel taken off), and the thickness range of the screen.
constexpr double kPixelsPerPenUnit = 90;
constexpr int kMinThickness = 1;
constexpr int kMaxThickness = 3;

/// Text lines stand this far apart, the first one's baseline at
/// kFirstTextLineY.
constexpr int kTextLinePitch = 16;
constexpr int kFirstTextLineY = 16;

/// The beep: a high short tone in fast mode, a lower longer one otherwise.
constexpr int kFastBeepFrequency = 420;
constexpr int kFastBeepMilliseconds = 15;
constexpr int kBeepFrequency = 280;
constexpr int kBeepMilliseconds = 50;

/// Below this largest y the screen's pixels are taller than wide.
constexpr int kSquarePixelMinY = 400;
constexpr double kFlatScreenAspect = 5.0 / 6.0;

// Pixels per page unit for a screen of this largest coordinate: 1 from
// `full` on, 0.5 from `half` on, else 0.25.
double DeviceScale(int max, int full, int half) {
  if (max >= full) return 1;
  if (max >= half) return 0.5;
  return 0.25;
}

int16_t NextLineY(int16_t y) {
  return static_cast<int16_t>(std::min<int>(y + kTextLinePitch, INT16_MAX));
}

}  // namespace

void ScreenDevice::SetColorTable() {
  c_.io.Trace(kModule, "SetColorTable", 1, kLevel);
  for (const PaletteEntry& e : kColorTable) raster_.SetRgbPalette(e.reg, e.red, e.green, e.blue);
}

void ScreenDevice::SetPenWidth() {
  c_.io.Trace(kModule, "SetPenWidth", 1, kLevel);
  const int32_t thickness = Round(c_.pen.PenWidth * kPixelsPerPenUnit * c_.pen.PenFactor - 1);
  raster_.SetLineStyle(LineStyle::kSolid, 0,
                       std::clamp<int32_t>(thickness, kMinThickness, kMaxThickness));
}

// Graphics mode is entered once; later diagrams only clear the screen.
void ScreenDevice::StartDiagramGraphics() {
  c_.io.Trace(kModule, "StartDiagramGraphics", 1, kLevel);
  if (!graphicsActive_) {
    deviceMaxX_ = static_cast<int16_t>(raster_.MaxX());
    c_.screen.DeviceMaxY = static_cast<int16_t>(raster_.MaxY());
    if (c_.screen.DeviceMaxY < kSquarePixelMinY) c_.unit.YAspect = kFlatScreenAspect;
    c_.screen.DeviceScaleX = DeviceScale(deviceMaxX_, 639, 319);
    c_.screen.DeviceScaleY = DeviceScale(c_.screen.DeviceMaxY, 399, 199);
    raster_.SetViewport(0, 0, deviceMaxX_, c_.screen.DeviceMaxY, true);
    raster_.SetLineStyle(LineStyle::kSolid, 0, 1);
    SetColorTable();
    raster_.SetColor(kDrawColor);
  }
  ClearWindow();
  graphicsActive_ = 1;
  c_.polygon.PolygonCount = 0;
  c_.polygon.PolygonOpen = 0;
}

void ScreenDevice::ClearWindow() {
  c_.io.Trace(kModule, "ClearWindow", 1, kLevel);
  raster_.ClearViewport();
  textLineY_ = kFirstTextLineY;
}

void ScreenDevice::Present() {
  backend_->SetTitle(WindowTitle());
  backend_->Present(raster_);
}

// "crane.vek — diagram 3": the file and the diagram on the screen.
std::string ScreenDevice::WindowTitle() const {
  const char* name = c_.files.mainFile.name.c_str();
  if (name[0] == '\0') return c_.program.ProgramName.c_str();
  const char* slash = std::strrchr(name, '/');
  std::string title = slash != nullptr ? slash + 1 : name;
  const int diagram = std::abs(static_cast<int>(c_.diagrams.DiagramNumber));
  if (diagram > 0) title += " \u2014 diagram " + std::to_string(diagram);
  return title;
}

int ScreenDevice::KeyPressed() {
  c_.io.Trace(kModule, "KeyPressed", 1, kLevel);
  return backend_->KeyPressed() ? 1 : 0;
}

// The screen is shown before every wait. Keys that run out (a closed
// window, the end of a script) answer "Q", so that the viewer ends instead
// of waiting for ever.
char ScreenDevice::GetKey() {
  c_.io.Trace(kModule, "GetKey", 1, kLevel);
  Present();
  const int code = backend_->WaitKey(raster_);
  char key;
  if (code == key::kEnd) {
    key = 'Q';
  } else if (code == key::kExtended || code == 0) {
    key = ' ';
  } else {
    key = static_cast<char>(std::toupper(code & 0xFF));
  }
  if (key == 'Q') c_.io.QuitRequested = 1;
  return key;
}

void ScreenDevice::ResetTextModeAndColors() {
  c_.io.Trace(kModule, "ResetTextModeAndColors", 1, kLevel);
  if (graphicsActive_) backend_->Leave();
  graphicsActive_ = 0;
}

void ScreenDevice::Beep() {
  c_.io.Trace(kModule, "Beep", 1, kLevel);
  if (c_.options.FastMode) {
    backend_->Beep(kFastBeepFrequency, kFastBeepMilliseconds);
  } else {
    backend_->Beep(kBeepFrequency, kBeepMilliseconds);
  }
}

void ScreenDevice::ClearRectangle(int x1, int y1, int x2, int y2) {
  c_.io.Trace(kModule, "ClearRectangle", 1, kLevel, "%d,%d %d,%d", x1, y1, x2, y2);
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min<int>(x2, deviceMaxX_);
  y2 = std::min<int>(y2, c_.screen.DeviceMaxY);
  // A rectangle wholly off the screen clears nothing.
  if (raster_.SetViewport(x1, y1, x2, y2, true)) raster_.ClearViewport();
  raster_.SetViewport(0, 0, deviceMaxX_, c_.screen.DeviceMaxY, true);
}

void ScreenDevice::DrawTextXY(int x, int y, const char* text, int standardFont) {
  c_.io.Trace(kModule, "DrawTextXY", 1, kLevel, "%d,%d %s", x, y, text);
  if (standardFont) {
    raster_.SetTextJustify(HorizontalJustify::kLeft, VerticalJustify::kBottom);
    raster_.SetTextStyle(RasterFont::kDefault8x8, 1);
  }
  raster_.OutTextXY(x, y, text);
}

void ScreenDevice::ShowTextLine(const char* text) {
  c_.io.Trace(kModule, "ShowTextLine", 1, kLevel, "%s", text);
  if (graphicsActive_) {
    DrawTextXY(0, textLineY_, text, 1);
    textLineY_ = NextLineY(textLineY_);
  } else {
    std::fprintf(c_.io.out, "%s\n", text);
    std::fflush(c_.io.out);
  }
}

char ScreenDevice::AskContinue(const char* text) {
  c_.io.Trace(kModule, "AskContinue", 1, kLevel, "%s", text);
  textLineY_ = c_.screen.DeviceMaxY;
  ShowTextLine(text);
  Beep();
  return GetKey();
}

}  // namespace vek
