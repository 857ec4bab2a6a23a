// The measurements a painter that writes texts for another renderer needs:
// advance widths, where each character starts with and without the font's
// kerning, and the outline of the model date's copyright sign. The SVG
// writer takes them from here, so that it is built alike with cairo and
// Pango (the export module) and with the URW fonts' metrics compiled in
// as data (the browser playground, where no Pango runs).
#pragma once

#include <string>
#include <vector>

#include "page/page_canvas.h"

namespace vek {

struct TextStyle {
  bool mono = false;
  bool bold = false;
  bool symbol = false;
  double size = 0;  ///< in the units the text is set in
};

/// Font family the fonts of the document resolve to.
const char* FontFamily(const TextStyle& style);

/// Size of the model date's copyright sign, in page units.
constexpr double kDateSignSize = 37;

/// Page 1's model date as the prolog sets it: the date with three blanks
/// before it is measured and set back from the right end; the copyright
/// sign stands in the blanks' place, the date follows it.
struct DateLine {
  double signX = 0, textX = 0, y = 0;
  TextStyle signStyle, textStyle;
  std::string sign, text;
};
/// The style the date is measured and set in.
TextStyle DateTextStyle();
/// The date placed, given `spacedWidth`, the advance width of the date with
/// three blanks before it in DateTextStyle().
DateLine PlaceDate(double right, double y, const std::string& date, double spacedWidth);

/// One piece of an outline, in the units of the page.
struct OutlineElement {
  enum class Type { kMove, kLine, kCurve, kClose };
  Type type = Type::kMove;
  Point points[3];  ///< one for a move or a line, three for a curve
};

class TextMetrics {
 public:
  virtual ~TextMetrics() = default;
  /// Advance width of `text` (UTF-8).
  virtual double Width(const std::string& text, const TextStyle& style) = 0;
  /// Where each character of `text` starts, from the start of the text, as
  /// painted (at the advance widths) or, with `kerned`, as a renderer that
  /// applies the font's kerning would set it.
  virtual std::vector<double> CharacterOffsets(const std::string& text, const TextStyle& style,
                                               bool kerned) = 0;
  /// The outline of the date's copyright sign at its place in `date`; empty
  /// when the font that has it is missing.
  virtual std::vector<OutlineElement> CopyrightSign(const DateLine& date) = 0;
  /// `text` as it is drawn: where the fonts are known, a character none of
  /// them has becomes '?', as the layout counted it; elsewhere (a renderer
  /// with fallback fonts of its own) the text as it is.
  virtual std::string Drawable(const std::string& text) const { return text; }
};

/// The date placed with the advance widths of `metrics`.
DateLine PlaceDate(TextMetrics& metrics, double right, double y, const std::string& date);

}  // namespace vek
