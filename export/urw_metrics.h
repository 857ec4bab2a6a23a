// Text metrics from tables of the URW fonts the document's fonts resolve to
// (Nimbus Sans and Nimbus Mono PS, regular and bold: advance widths and
// kerning pairs in font units of a thousandth of the size) and the Symbol
// font's copyright sign, compiled in (export/urw_metrics_table.cc, made by
// scripts/urw_metrics.cc): the SVG writer's measurements where no font
// library runs, in the browser.
#pragma once

#include <cstddef>
#include <vector>

#include "export/text_metrics.h"

namespace vek {

namespace urw {

struct Advance {
  char32_t code;
  int width;
};
struct Kerning {
  char32_t first, second;
  int value;
};
struct FontMetrics {
  const Advance* advances;  ///< sorted by code
  size_t advanceCount;
  const Kerning* kerning;  ///< sorted by first, then second
  size_t kerningCount;
};
/// One piece of an outline in font units, y up: 'M', 'L' (one point),
/// 'C' (three) or 'Z'.
struct OutlinePiece {
  char type;
  int xy[6];
};

/// Sans regular, sans bold, mono regular, mono bold.
extern const FontMetrics kFonts[4];
extern const OutlinePiece* const kCopyrightSans;
extern const size_t kCopyrightSansSize;

}  // namespace urw

class UrwTextMetrics : public TextMetrics {
 public:
  double Width(const std::string& text, const TextStyle& style) override;
  std::vector<double> CharacterOffsets(const std::string& text, const TextStyle& style,
                                       bool kerned) override;
  std::vector<OutlineElement> CopyrightSign(const DateLine& date) override;
};

}  // namespace vek
