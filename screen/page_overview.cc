// The screen parts of the viewer's dialogue: the error message area and the
// page overview.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "state/state.h"
#include "screen/screen_device.h"
#include "screen/viewer_dialogue.h"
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
constexpr int kTitleY = 40;
constexpr int kAuthorX = 1200;
constexpr int kCaptionIndent = 25;
constexpr int kCaptionPitch = 55;
constexpr int kPageOutlineRight = 278;
constexpr int kPageOutlineBottom = 400;
/// Green bars.
constexpr int kBarColor = 9;

}  // namespace

void ViewerDialogue::ShowVekErrorMessage(const char* message) {
  c_.io.Trace(kModule, "ShowVekErrorMessage", 1, kLevel, "%s", message);
  const SourcePosition& at = c_.reader.source;
  const std::string heading = EscapeControlBytes(
      FormatString("==>> Error in %s on line %d,  command: %c %c", at.fileName.c_str(),
                   at.lineNumber, at.command, at.subCommand));
  const ErrorLineExcerpt line = screen_.ShiftedErrorLine();
  if (!screen_.graphicsActive()) return;

  ClearErrorMessageArea(1);
  auto show = [&](int x, const std::string& text) {
    screen_.DrawTextXY(x, screen_.textLineY(), text.c_str(), 1);
  };
  auto nextLine = [&] {
    screen_.setTextLineY(std::min(screen_.textLineY() + kTextLinePitch, INT16_MAX + 0));
  };
  show(0, heading);
  nextLine();
  show(0, "<" + line.text + ">");
  nextLine();
  // The caret stands under the character in error, escapes before it
  // counted at their shown width.
  show(kCharPixels * line.column, FormatString("^(%d)", at.position));
  nextLine();
  show(0, "  >> ");
  show(kMessageX, EscapeControlBytes(message));
  nextLine();
}

void ViewerDialogue::ReportError(const char* message) {
  c_.io.Trace(kModule, "ReportError", 1, kLevel, "%s", message);
  state_.lastError = message;
  screen_.setTextLineY(kTopLineY);
  ShowLastError();
  Interaction(1);
  if (screen_.graphicsActive()) ClearErrorMessageArea(1);
}

void ViewerDialogue::ShowLastError() {
  c_.io.Trace(kModule, "ShowLastError", 1, kLevel);
  if (!state_.lastError.empty()) ShowVekErrorMessage(state_.lastError.c_str());
}

void ViewerDialogue::ClearErrorMessageArea(int full) {
  c_.io.Trace(kModule, "ClearErrorMessageArea", 1, kLevel, "%d", full);
  if (full) {
    screen_.ClearRectangle(0, 0, screen_.deviceMaxX(), kErrorAreaBottom);
  } else {
    screen_.ClearRectangle(kInputFieldLeft, 0, kInputFieldRight, kInputFieldBottom);
  }
}

// Each page as a map at an eighth of the paper coordinates: the title and
// heading lines as bars (on the first page only), every diagram's outline
// with bars for its caption lines, and a row of its table entry.
void ViewerDialogue::ShowPages() {
  c_.io.Trace(kModule, "ShowPages", 1, kLevel);
  screen_.ClearWindow();
  screen_.raster().SetLineStyle(LineStyle::kSolid, 0, 1);
  screen_.raster().SetFillStyle(FillStyle::kSolid, kBarColor);

  double longest = 0;
  screen_.TextBar(0, kTitleY, MeasureTextLength(c_, longest, c_.header.ModelName.c_str()));
  screen_.TextBar(kPaperWidth, kTitleY,
                  -MeasureTextLength(c_, longest, c_.header.ModelDate.c_str()));
  CheckedString<255> authors;
  authors.Set(&c_.io, c_.header.AuthorNames.c_str());
  for (int y = kTitleY; !authors.empty(); y += kHeadingPitch) {
    CheckedString<255> name;
    SplitString(c_.io, name.data(), name.kCapacity, authors.data(), authors.kCapacity, "/");
    screen_.TextBar(kAuthorX, y, MeasureTextLength(c_, longest, name.c_str()));
  }
  const DiagramRecord& heading = c_.diagrams.DiagramTable[0];
  const int headingLines = std::min<int>(heading.lines, kCaptionLineCount);
  for (int k = 1; k <= headingLines; ++k) {
    screen_.TextBar(0, (k + 2) * kCaptionPitch + state_.FirstRowY, CaptionLineLength(c_, 0, k));
  }

  const int diagrams = std::min<int>(c_.diagrams.DiagramCount,
                                     static_cast<int>(c_.diagrams.DiagramTable.size()) - 1);
  c_.io.QuitRequested = 0;
  for (int page = 1; page <= c_.paper.PageNumber; ++page) {
    int y = kFirstRowTextY;
    screen_.DrawTextXY(kRowTextX, y,
                       FormatString("Page %d of %d", page, c_.paper.PageNumber).c_str(), 1);
    y += kTextLinePitch;
    for (int i = 1; i <= diagrams; ++i) {
      const DiagramRecord& d = c_.diagrams.DiagramTable[i];
      if (d.page != page) continue;
      const std::string row = FormatString("%3d%3d %4d %4d %4d %4d %3d %6.1f", i, d.page, d.x, d.y,
                                           d.wdt, d.hgt, d.lines, d.len);
      screen_.DrawTextXY(kRowTextX, y, row.c_str(), 1);
      y += kTextLinePitch;
      screen_.RectangleOnScreen(d.x / 8, d.y / 8, (d.x + d.wdt) / 8, (d.y - d.hgt) / 8, 0);
      const int lines = std::min<int>(d.lines, kCaptionLineCount);
      for (int j = 1; j <= lines; ++j) {
        screen_.TextBar(d.x - kCaptionIndent, d.y + j * kCaptionPitch, CaptionLineLength(c_, i, j));
      }
    }
    screen_.RectangleOnScreen(0, 0, kPageOutlineRight, kPageOutlineBottom, 0);
    screen_.AskContinue("Continue ...");
    if (c_.io.QuitRequested) break;
    screen_.ClearWindow();
    screen_.raster().SetFillStyle(FillStyle::kSolid, kBarColor);
  }
  screen_.ClearWindow();
}

}  // namespace vek
