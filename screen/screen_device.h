// The viewer's device (module VekLxint): the output contract drawn on the
// raster and the graphics-layer operations around it (colour table, pen,
// clearing, text lines, keys, beep). What happens between diagrams and on
// an error is the viewer's dialogue (ViewerDialogue), which it hands the
// pause and the error reports to.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "device/device.h"
#include "screen/backend.h"
#include "screen/raster.h"
#include "screen/viewer_dialogue.h"

namespace vek {

class ScreenDevice : public Device {
 public:
  ScreenDevice(Context& c, std::unique_ptr<ScreenBackend> backend);
  ~ScreenDevice() override;

  // Device contract.
  void InitializeVekLXxxx(int argc, const char* const* argv) override;
  void StartDiagramGraphics() override;
  void SetPenWidth() override;
  void SetFillColor(int code) override;
  int DrawPolyPoints(int pattern, int outline, int fill) override;
  void DrawValleyFold(double x1, double y1, double x2, double y2, double period,
                      double length) override;
  void DrawMountainFold(double x1, double y1, double x2, double y2, double period,
                        double length) override;
  void DrawDottedLine(double x1, double y1, double x2, double y2, double distance,
                      double length) override;
  void DrawBezierCurve(double x0, double y0, double x1, double y1, double x2, double y2,
                       double x3, double y3, double distance, int dotted) override;
  void DrawFrame() override;
  void FormFeed() override;
  void ShowNumberInDiagram() override;
  int KeyPressed() override;
  void Interaction(int wait) override;
  void Beep() override;
  void ShowTextLine(const char* text) override;
  void ReportError(const char* message) override;
  void DumpStatus() override;

  // Graphics layer.
  void SetColorTable();
  void ClearWindow();
  /// Waits for one key: upper-cased; extended keys as a blank; the end of
  /// the keys counts as "Q". A "Q" sets QuitRequested.
  char GetKey();
  void ResetTextModeAndColors();
  void ClearRectangle(int x1, int y1, int x2, int y2);
  void DrawTextXY(int x, int y, const char* text, int standardFont);
  /// The text on the bottom line, a beep, then one key (GetKey).
  char AskContinue(const char* text);

  // Screen helpers.
  void DrawPolyLine(int closed);
  /// A dot, or a short stroke (dx, dy) pixels to either side of the point.
  void DrawPoint(Point p, int dx, int dy);
  /// One dash of a fold line: DrawLine, or, when nothing else than the
  /// stroke can come of it, its ends plotted and stroked straight away.
  void DrawDash(Point from, Point to, bool direct);
  /// True when a line drawn now only strokes: drawing, no polygon open and
  /// no trace records to write.
  bool StrokesDirectly() const;
  void RectangleOnScreen(int x1, int y1, int x2, int y2, int filled);
  void TextBar(int x, int y, double length);

  Raster& raster() { return raster_; }
  ScreenBackend& backend() { return *backend_; }
  ViewerDialogue& dialogue() { return *dialogue_; }
  ViewerState& viewer() { return dialogue_->state(); }
  /// Shows the raster on the screen.
  void Present();
  int deviceMaxX() const { return deviceMaxX_; }
  bool graphicsActive() const { return graphicsActive_ != 0; }
  int16_t textLineY() const { return textLineY_; }
  void setTextLineY(int y) { textLineY_ = static_cast<int16_t>(y); }

 private:
  PolyPoint PolygonPoint(double x, double y, char kind) override;
  bool SamePolygonPoint(const PolyPoint& last, const PolyPoint& next) const override;
  void StrokeLine(const PlottedPoint& start, const PlottedPoint& end) override;
  void WriteText(const PlottedPoint& anchor, const char* text, int bold) override;
  bool Drawing() const override;
  bool SkipGateClosed() const;
  std::string WindowTitle() const;

  std::unique_ptr<ScreenBackend> backend_;
  Raster raster_;
  std::unique_ptr<ViewerDialogue> dialogue_;
  int16_t graphicsActive_ = 0;
  int16_t textLineY_ = 0;
  int16_t deviceMaxX_ = 639;
};

}  // namespace vek
