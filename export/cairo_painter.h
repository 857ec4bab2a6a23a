// Paints a PageDrawing with cairo, in points (origin top left, y down), as
// Ghostscript shows the PostScript document: the prolog's page set-up,
// round caps and joins, its grey and colour rules, and the fonts its
// PostScript names resolve to (Helvetica: Nimbus Sans, Courier: Nimbus Mono
// PS; the Symbol font's copyright sign from Nimbus Sans). Text is set with
// Pango, so letters the first font lacks come from fontconfig's fallback.
#pragma once

#include <cairo.h>

#include <string>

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
/// Draws `text` with its baseline starting at (x, y).
void ShowText(cairo_t* cr, double x, double y, const std::string& text, const TextStyle& style);

/// Gives back what Pango, cairo and fontconfig keep for the rest of the
/// process (font maps, caches); a program calls it once, at its end, so
/// that a leak check sees only its own memory.
void ReleaseFontResources();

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
