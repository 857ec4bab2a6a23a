// Paints the page stream with cairo, in points (origin top left, y down), as
// Ghostscript shows the PostScript document: the prolog's page set-up,
// round caps and joins, its grey and colour rules, and the fonts its
// PostScript names resolve to (Helvetica: Nimbus Sans, Courier: Nimbus Mono
// PS; the Symbol font's copyright sign from Nimbus Sans). Text is set with
// Pango, so letters the first font lacks come from fontconfig's fallback; a
// character no font has is drawn as '?' (export/font_widths).
#pragma once

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "export/font_widths.h"
#include "export/text_metrics.h"
#include "page/page_canvas.h"

namespace vek {

/// Owners of a cairo surface and context.
struct SurfaceRelease {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
struct ContextRelease {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using ContextPtr = std::unique_ptr<cairo_t, ContextRelease>;

/// One Pango context and layout, set up once and reused for every text a
/// painter draws: making them anew for each text (a font map lookup, font
/// options, attributes) cost more than the shaping itself.
class TextLayouts {
 public:
  TextLayouts();
  ~TextLayouts();
  TextLayouts(const TextLayouts&) = delete;
  TextLayouts& operator=(const TextLayouts&) = delete;

  /// Draws `text` with its baseline starting at (x, y), as ShowText.
  void Show(cairo_t* cr, double x, double y, const std::string& text, const TextStyle& style);

 private:
  struct Held;
  std::unique_ptr<Held> held_;
};

/// Advance width of `text` (UTF-8) in the units of the context.
double TextWidth(cairo_t* cr, const std::string& text, const TextStyle& style);
/// Where each character of `text` starts, from the start of the text, as
/// painted (at the advance widths) or, with `kerned`, as a renderer that
/// applies the font's kerning would set it.
std::vector<double> CharacterOffsets(cairo_t* cr, const std::string& text,
                                     const TextStyle& style, bool kerned = false);
/// Draws `text` with its baseline starting at (x, y).
void ShowText(cairo_t* cr, double x, double y, const std::string& text, const TextStyle& style);

/// Page 1's model date placed with the advance widths of `cr`'s fonts.
DateLine PlaceDate(cairo_t* cr, double right, double y, const std::string& date);
/// Appends the date's copyright sign to the current path of `cr`: the
/// Symbol font's glyph "copyrightsans" from Standard Symbols PS (the font
/// Ghostscript gives for Symbol), drawn by name, since that font's Unicode
/// table gives U+00A9 to another glyph. False when the font is missing.
bool AppendCopyrightSign(cairo_t* cr, const DateLine& date);

/// The measurements of the texts as this painter sets them (Pango, outline
/// metrics), on a context of their own; the sign's outline from FreeType.
class CairoTextMetrics : public TextMetrics {
 public:
  CairoTextMetrics();
  CairoTextMetrics(const CairoTextMetrics&) = delete;
  CairoTextMetrics& operator=(const CairoTextMetrics&) = delete;

  double Width(const std::string& text, const TextStyle& style) override;
  std::vector<double> CharacterOffsets(const std::string& text, const TextStyle& style,
                                       bool kerned) override;
  std::vector<OutlineElement> CopyrightSign(const DateLine& date) override;
  std::string Drawable(const std::string& text) const override { return fonts_.Drawable(text); }

 private:
  /// Unbounded, since an image would leave out glyphs outside it.
  SurfacePtr scratch_;
  ContextPtr measure_;
  /// Says which characters no font has.
  FontWidths fonts_;
};

/// Paints pages and diagrams onto the cairo context it is given, in
/// points: each diagram placed, scaled and clipped as the document does it,
/// the lines of one dash pattern and width stroked as one path, a bounded
/// number of lines at a time.
class CairoPainter : public PlacedPainter {
 public:
  /// Lines joined into one stroke at most: a longer path costs cairo more
  /// than its length, and a whole page of one style would take minutes.
  static constexpr int kStrokeBatch = 300;

  CairoPainter();
  ~CairoPainter() override;
  CairoPainter(const CairoPainter&) = delete;
  CairoPainter& operator=(const CairoPainter&) = delete;

  /// Where the calls that follow paint; null: nowhere. Not owned.
  void SetTarget(cairo_t* cr);
  int paperSize() const { return info_.paperSize; }
  double PageWidth() const { return page_setup::PaperWidth(info_.paperSize); }
  double PageHeight() const { return page_setup::PaperHeight(info_.paperSize); }

  void OpenDocument(const DocumentInfo& info) override { info_ = info; }
  void StartPage(int) override {}
  void SetPageFont(double size, bool bold) override;
  void PageText(const PlacedText& text) override;
  void ModelDate(double right, double y, const std::string& date) override;
  void PaintDiagram(const PlacedDiagram& placed, const HeldDrawing& drawing) override;
  void SetLineWidth(double width) override;
  void SetFillColor(const Rgb& color) override { color_ = color; }
  void Line(Point from, Point to, LineKind kind, const DashPattern& dashes) override;
  void Curve(const Point (&points)[4], LineKind kind, const DashPattern& dashes) override;
  void Path(const PagePath& path, LineKind kind) override;
  void DiagramText(const PlacedText& text, bool bold) override;
  void CloseDocument() override {}
  void DiscardDocument() override {}
  std::string DocumentName() const override { return ""; }

  /// False once a held drawing could not be read back.
  bool ok() const { return ok_; }

 private:
  class StrokeBatch;
  /// Page units from here on, on a saved state of the target.
  void EnterPageUnits();
  void PaintText(const PlacedText& text, double size);

  cairo_t* cr_ = nullptr;
  DocumentInfo info_;
  std::unique_ptr<TextLayouts> texts_;
  std::unique_ptr<StrokeBatch> lines_;
  Rgb color_;
  double pageFontSize_ = kPageFontSize;
  /// The size of the texts of the diagram being painted.
  double diagramFontSize_ = kPageFontSize;
  bool ok_ = true;
};

}  // namespace vek
