// The screen parts of the viewer's dialogue: the diagram number in the
// corner, the error message area, the device's part of a dump and the page
// overview.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "state/state.h"
#include "device/error_line.h"
#include "device/status_dump.h"
#include "screen/screen_device.h"
#include "support/prog_io.h"
#include "support/string_editing.h"

namespace vek {

namespace {

constexpr const char* kModule = "VekLxint";
constexpr int kLevel = trace_level::kDevice;

/// Baseline of the diagram number and of the first error line.
constexpr int kTopLineY = 16;
constexpr int kTextLinePitch = 16;
/// Width of a character of the 8 x 8 font.
constexpr int kCharPixels = 8;

/// The error message area: screen rows 0..80 over the full width; the
/// number prompt's input field at x 280..336 in rows 0..18.
constexpr int kErrorAreaBottom = 80;
constexpr int kInputFieldLeft = 280;
constexpr int kInputFieldRight = 336;
constexpr int kInputFieldBottom = 18;

/// The message stands behind the "  >> " marker.
constexpr int kMessageX = 40;

/// Page overview: the column of the diagram rows, the paper width (a date
/// bar ends there), the author bars' column and pitch, the caption bars'
/// indent and pitch, and the page outline at an eighth of a page.
constexpr int kRowTextX = 294;
constexpr int kFirstRowTextY = 15;
constexpr int kPaperWidth = 2230;
constexpr int kTitleY = 40;
constexpr int kAuthorX = 1200;
constexpr int kAuthorPitch = 50;
constexpr int kCaptionIndent = 25;
constexpr int kCaptionPitch = 55;
constexpr int kPageOutlineRight = 278;
constexpr int kPageOutlineBottom = 400;
/// Green bars.
constexpr int kBarColor = 9;

char SuffixOrBlank(char suffix) { return suffix == '\0' ? ' ' : suffix; }

}  // namespace

void ScreenDevice::ShowNumberInDiagram() {
  c_.io.Trace(kModule, "ShowNumberInDiagram", 1, kLevel);
  char text[40];
  int x;
  if (std::abs(static_cast<int>(c_.DiagramNumber)) < c_.TargetDiagram) {
    std::snprintf(text, sizeof text, "%2d < %2d", c_.DiagramNumber, c_.TargetDiagram);
    x = deviceMaxX_ - 8 * kCharPixels;
  } else if (c_.DiagramNumber > 0) {
    std::snprintf(text, sizeof text, "%2d%c", c_.DiagramNumber, SuffixOrBlank(c_.DiagramSuffix));
    x = deviceMaxX_ - 4 * kCharPixels;
  } else {
    return;
  }
  DrawTextXY(x, kTopLineY, text, 1);
}

void ScreenDevice::ShowVekErrorMessage(const char* message) {
  c_.io.Trace(kModule, "ShowVekErrorMessage", 1, kLevel, "%s", message);
  const SourcePosition& at = c_.source;
  const std::string heading = EscapeControlBytes(
      FormatString("==>> Error in %s on line %d,  command: %c %c", at.fileName.c_str(),
                   at.lineNumber, at.command, at.subCommand));
  const ShownErrorLine line = ShowErrorLine(c_.io, at.lineText.c_str(), at.position);
  if (!graphicsActive_) return;

  ClearErrorMessageArea(1);
  auto show = [&](int x, const std::string& text) { DrawTextXY(x, textLineY_, text.c_str(), 1); };
  auto nextLine = [&] {
    textLineY_ = static_cast<int16_t>(std::min(textLineY_ + kTextLinePitch, INT16_MAX + 0));
  };
  show(0, heading);
  nextLine();
  show(0, "<" + line.text + ">");
  nextLine();
  // The caret stands under the character in error, escapes before it
  // counted at their shown width.
  show(kCharPixels * line.caretColumn, FormatString("^(%d)", at.position));
  nextLine();
  show(0, "  >> ");
  show(kMessageX, EscapeControlBytes(message));
  nextLine();
}

void ScreenDevice::ShowLastError() {
  c_.io.Trace(kModule, "ShowLastError", 1, kLevel);
  if (!viewer_.lastError.empty()) ShowVekErrorMessage(viewer_.lastError.c_str());
}

void ScreenDevice::ClearErrorMessageArea(int full) {
  c_.io.Trace(kModule, "ClearErrorMessageArea", 1, kLevel, "%d", full);
  if (full) {
    ClearRectangle(0, 0, deviceMaxX_, kErrorAreaBottom);
  } else {
    ClearRectangle(kInputFieldLeft, 0, kInputFieldRight, kInputFieldBottom);
  }
}

void ScreenDevice::DumpStatus() {
  c_.io.Trace(kModule, "DumpStatus", 1, kLevel);
  std::FILE* file = DumpFileStart(c_);
  if (file == nullptr) return;
  std::fprintf(file, "   Number of points in polygon: %d\n", c_.MaxPolygonPoints);
  std::fprintf(file, "\n");
  std::fclose(file);
}

// Each page as a map at an eighth of the paper coordinates: the title and
// heading lines as bars (on the first page only), every diagram's outline
// with bars for its caption lines, and a row of its table entry.
void ScreenDevice::ShowPages() {
  c_.io.Trace(kModule, "ShowPages", 1, kLevel);
  ClearWindow();
  raster_.SetLineStyle(LineStyle::kSolid, 0, 1);
  raster_.SetFillStyle(FillStyle::kSolid, kBarColor);

  double longest = 0;
  TextBar(0, kTitleY, MeasureTextLength(c_, longest, c_.ModelName.c_str()));
  TextBar(kPaperWidth, kTitleY, -MeasureTextLength(c_, longest, c_.ModelDate.c_str()));
  CheckedString<255> authors;
  authors.Set(&c_.io, c_.AuthorNames.c_str());
  for (int y = kTitleY; !authors.empty(); y += kAuthorPitch) {
    CheckedString<255> name;
    SplitString(c_.io, name.data(), name.kCapacity, authors.data(), authors.kCapacity, "/");
    TextBar(kAuthorX, y, MeasureTextLength(c_, longest, name.c_str()));
  }
  const DiagramRecord& heading = c_.DiagramTable[0];
  const int headingLines = std::min<int>(heading.lines, kCaptionLineCount);
  for (int k = 1; k <= headingLines; ++k) {
    TextBar(0, (k + 2) * kCaptionPitch + viewer_.FirstRowY, heading.lineLengths[k]);
  }

  const int diagrams = std::min<int>(c_.DiagramCount, static_cast<int>(c_.DiagramTable.size()) - 1);
  c_.io.QuitRequested = 0;
  for (int page = 1; page <= c_.PageNumber; ++page) {
    int y = kFirstRowTextY;
    DrawTextXY(kRowTextX, y, FormatString("Page %d of %d", page, c_.PageNumber).c_str(), 1);
    y += kTextLinePitch;
    for (int i = 1; i <= diagrams; ++i) {
      const DiagramRecord& d = c_.DiagramTable[i];
      if (d.page != page) continue;
      const std::string row = FormatString("%3d%3d %4d %4d %4d %4d %3d %6.1f", i, d.page, d.x, d.y,
                                           d.wdt, d.hgt, d.lines, d.len);
      DrawTextXY(kRowTextX, y, row.c_str(), 1);
      y += kTextLinePitch;
      RectangleOnScreen(d.x / 8, d.y / 8, (d.x + d.wdt) / 8, (d.y - d.hgt) / 8, 0);
      const int lines = std::min<int>(d.lines, kCaptionLineCount);
      for (int j = 1; j <= lines; ++j) {
        TextBar(d.x - kCaptionIndent, d.y + j * kCaptionPitch, d.lineLengths[j]);
      }
    }
    RectangleOnScreen(0, 0, kPageOutlineRight, kPageOutlineBottom, 0);
    AskContinue("Continue ...", 1);
    if (c_.io.QuitRequested) break;
    ClearWindow();
    raster_.SetFillStyle(FillStyle::kSolid, kBarColor);
  }
  ClearWindow();
}

}  // namespace vek
