// Paints a PageDrawing with cairo, in points (origin top left, y down), as
// Ghostscript shows the PostScript document: the prolog's page set-up,
// round caps and joins, its grey and colour rules, and the fonts its
// PostScript names resolve to (Helvetica: Nimbus Sans, Courier: Nimbus Mono
// PS; the Symbol font's copyright sign from Nimbus Sans). Text is set with
// Pango, so letters the first font lacks come from fontconfig's fallback.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "export/page_drawing.h"

namespace vek {

struct TextStyle {
  bool mono = false;
  bool bold = false;
  bool symbol = false;
  double size = 0;  ///< in the units of the cairo context
};

/// Font family the fonts of the document resolve to.
const char* FontFamily(const TextStyle& style);

/// Advance width of `text` (UTF-8) in the units of the context.
double TextWidth(cairo_t* cr, const std::string& text, const TextStyle& style);
/// Where each character of `text` starts, from the start of the text, as
/// painted (at the advance widths) or, with `kerned`, as a renderer that
/// applies the font's kerning would set it.
std::vector<double> CharacterOffsets(cairo_t* cr, const std::string& text,
                                     const TextStyle& style, bool kerned = false);
/// Draws `text` with its baseline starting at (x, y).
void ShowText(cairo_t* cr, double x, double y, const std::string& text, const TextStyle& style);

/// Page 1's model date as the prolog sets it: the date with three blanks
/// before it is measured and set back from the right end; the copyright
/// sign stands in the blanks' place, the date follows it.
struct DateLine {
  double signX = 0, textX = 0, y = 0;
  TextStyle signStyle, textStyle;
  std::string sign, text;
};
DateLine PlaceDate(cairo_t* cr, const DrawnPage& page);
/// Appends the date's copyright sign to the current path of `cr`: the
/// Symbol font's glyph "copyrightsans" from Standard Symbols PS (the font
/// Ghostscript gives for Symbol), drawn by name, since that font's Unicode
/// table gives U+00A9 to another glyph. False when the font is missing.
bool AppendCopyrightSign(cairo_t* cr, const DateLine& date);

class CairoPainter {
 public:
  CairoPainter(int paperSize, double inColor) : paperSize_(paperSize), inColor_(inColor) {}

  /// Paper size in points.
  double PageWidth() const;
  double PageHeight() const;

  /// One page, as it stands on paper.
  void PaintPage(cairo_t* cr, const DrawnPage& page) const;
  /// One diagram with its number and captions, at its place on the page.
  void PaintDiagram(cairo_t* cr, const DiagramDrawing& diagram) const;

 private:
  /// Page units from here on.
  void EnterPageUnits(cairo_t* cr) const;
  void PaintOps(cairo_t* cr, const DiagramDrawing& diagram) const;
  void PaintText(cairo_t* cr, const PlacedText& text) const;
  void PaintDate(cairo_t* cr, const DrawnPage& page) const;
  /// The source colour a fill of grey level `grey` takes.
  void SetFill(cairo_t* cr, double grey, const Rgb01& color) const;

  int paperSize_;
  double inColor_;
};

}  // namespace vek
