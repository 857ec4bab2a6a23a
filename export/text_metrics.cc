#include "export/text_metrics.h"

namespace vek {

namespace {

/// The Symbol font's sign (copyrightsans) advances 0.79 of its size; the
/// Nimbus Sans sign drawn for it is this much smaller to cover the same.
constexpr double kCopyrightSansAdvance = 0.79;
constexpr double kDateSignScale = 0.91;

}  // namespace

const char* FontFamily(const TextStyle& style) {
  // The only Symbol character the document shows is the date's copyright
  // sign (copyrightsans), a sans-serif one; Standard Symbols PS maps U+00A9
  // to another of its glyphs, so the sign comes from Nimbus Sans.
  if (style.symbol) return "Nimbus Sans";
  return style.mono ? "Nimbus Mono PS" : "Nimbus Sans";
}

TextStyle DateTextStyle() {
  return TextStyle{false, false, false, kPageFontSize * page_setup::kFontFactor};
}

DateLine PlaceDate(double right, double y, const std::string& date, double spacedWidth) {
  DateLine line;
  line.textStyle = DateTextStyle();
  line.signStyle = TextStyle{false, false, true, kDateSignSize * kDateSignScale};
  line.sign = "\u00a9";
  line.text = " " + date;
  line.y = y;
  line.signX = right - spacedWidth;
  line.textX = line.signX + kDateSignSize * kCopyrightSansAdvance;
  return line;
}

DateLine PlaceDate(TextMetrics& metrics, double right, double y, const std::string& date) {
  return PlaceDate(right, y, date, metrics.Width("   " + date, DateTextStyle()));
}

}  // namespace vek
