// The viewer's device (module VekLxint): the output contract drawn on the
// raster, the graphics-layer operations around it (colour table, pen,
// clearing, text lines, keys, beep), the key dialogue between diagrams, the
// number prompt, the error message area, the page overview and the editor
// hand-off.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "device/device.h"
#include "state/text_file.h"
#include "screen/backend.h"
#include "screen/raster.h"

namespace vek {

class HelpBrowser;

/// State of the viewer program shared by the device and its dialogues.
struct ViewerState {
  int16_t EditRequested = 0;
  int16_t FirstRowY = 40;
  /// Reader position when the run started, and the position the editor is
  /// sent to.
  SourcePosition runStart;
  SourcePosition editPosition;
  /// The latest error report; empty when none is pending.
  std::string lastError;
  /// Help file name handed to the help browser.
  std::string helpFile = "vekdraw.hlp";
  /// The page preview, when the program has one: key P of the dialogue
  /// shows it; it returns false when the user quit there.
  std::function<bool()> showPreview;
  /// The program starts in the preview (after the file was found).
  bool startInPreview = false;
};

class ScreenDevice : public Device {
 public:
  ScreenDevice(Context& c, std::unique_ptr<ScreenBackend> backend);
  ~ScreenDevice() override;

  // Device contract.
  void InitializeVekLXxxx(int argc, const char* const* argv) override;
  void StartDiagramGraphics() override;
  void SetPenWidth() override;
  void SetFillColor(int code) override;
  void StartStopUnit(int start) override;
  void PointToPoly(double x, double y, char kind) override;
  int DrawPolyPoints(int pattern, int outline, int fill) override;
  void DrawLine(double x1, double y1, double x2, double y2) override;
  void DrawValleyFold(double x1, double y1, double x2, double y2, double period,
                      double length) override;
  void DrawMountainFold(double x1, double y1, double x2, double y2, double period,
                        double length) override;
  void DrawDottedLine(double x1, double y1, double x2, double y2, double distance,
                      double length) override;
  void DrawBezierCurve(double x0, double y0, double x1, double y1, double x2, double y2,
                       double x3, double y3, double distance, int dotted) override;
  int DrawString(double x, double y, const char* text, int bold) override;
  void NextHeaderLine(const char* text) override;
  void DrawFrame() override;
  void FormFeed() override;
  void CloseDiagramSpecialToProgram(int pitch, int width, int height) override;
  void ShowNumberInDiagram() override;
  int KeyPressed() override;
  void Interaction(int wait) override;
  void Beep() override;
  void ShowTextLine(const char* text) override;
  void ReportError(const char* message) override;
  void ShowVekErrorMessage(const char* message) override;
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
  char AskContinue(const char* text, int quitAllowed);
  void DrawButtons(int code, const char* labels);
  void DrawStandardButtonsIfInX(int code);

  // Screen helpers.
  void DrawPolyLine(int closed);
  void DrawPoint(double x, double y, int dx, int dy);
  void RectangleOnScreen(int x1, int y1, int x2, int y2, int filled);
  void TextBar(int x, int y, double length);

  // Dialogues.
  void AskNewNumber();
  void ShowHelp();
  void ShowHelpNow();
  void ShowLastError();
  void ClearErrorMessageArea(int full);
  void ShowPages();
  /// Runs the editor on the edit position; returns when it has ended.
  void EditVekFile();

  Raster& raster() { return raster_; }
  ScreenBackend& backend() { return *backend_; }
  ViewerState& viewer() { return viewer_; }
  bool graphicsActive() const { return graphicsActive_ != 0; }
  int16_t textLineY() const { return textLineY_; }
  void setTextLineY(int y) { textLineY_ = static_cast<int16_t>(y); }

 private:
  bool SkipGateClosed() const;
  void Present();
  std::string WindowTitle() const;

  std::unique_ptr<ScreenBackend> backend_;
  Raster raster_;
  ViewerState viewer_;
  std::unique_ptr<HelpBrowser> help_;
  bool initialized_ = false;
  int16_t graphicsActive_ = 0;
  int16_t textLineY_ = 0;
  int16_t deviceMaxX_ = 639;
};

}  // namespace vek
