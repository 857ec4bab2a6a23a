/*
 * Paints the bars of a view straight onto the caller's cairo context: a wrapped, coloured banner
 * at the top and a single-line key hint at the foot. Banner text is first cut into rows measured
 * in the context's current font, then the row backgrounds are filled, and the text goes on last.
 * Both drawing functions save and restore the context, so font and colour changes stay inside
 * them.
 */
#include "screen/preview_banner.h"

#include <algorithm>

namespace vek {

namespace {

constexpr double kFontSize = 14;
constexpr double kLinePitch = 20;
constexpr double kSideMargin = 8;
constexpr double kBottomPad = 8;

// Measures by the advance, which counts trailing blanks too, in the font now set on `cr`; the font
// must therefore be chosen before any wrapping.
double TextWidth(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  return extents.x_advance;
}

// The text cut into rows no wider than `width`, at blanks where one falls
// in the row, else within a word.
std::vector<std::string> Wrapped(cairo_t* cr, const std::string& text, double width) {
  std::vector<std::string> rows;
  std::string rest = text;
  while (!rest.empty()) {
    if (TextWidth(cr, rest) <= width) {
      rows.push_back(rest);
      break;
    }
    // The longest prefix that fits, by halving; whole UTF-8 characters only.
    size_t low = 1;
    size_t high = rest.size();
    while (low < high) {
      // Rounded up so the range always shrinks: with low 4 and high 5 the middle is 5, while 4
      // would repeat forever.
      const size_t middle = (low + high + 1) / 2;
      if (TextWidth(cr, rest.substr(0, middle)) <= width) {
        low = middle;
      } else {
        high = middle - 1;
      }
    }
    while (low > 1 && (static_cast<unsigned char>(rest[low]) & 0xC0) == 0x80) --low;
    const size_t blank = rest.rfind(' ', low);
    // A blank at position 0 is no cut, since it would give an empty row.
    const size_t cut = blank != std::string::npos && blank > 0 ? blank : low;
    rows.push_back(rest.substr(0, cut));
    rest.erase(0, cut);
    // The next row starts at a word; a rest of blanks only is emptied, which ends the loop.
    rest.erase(0, rest.find_first_not_of(' ') == std::string::npos ? rest.size()
                                                                     : rest.find_first_not_of(' '));
  }
  return rows;
}

}  // namespace

std::string ErrorText(const Diagnostic& error) {
  std::string text = error.file;
  if (error.line > 0) {
    text += ":" + std::to_string(error.line);
    if (error.column > 0) text += ":" + std::to_string(error.column);
  }
  return text + ": " + error.text;
}

double DrawBanner(cairo_t* cr, double width, const std::vector<BannerLine>& lines) {
  if (lines.empty()) return 0;
  cairo_save(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, kFontSize);
  struct Row {
    std::string text;
    bool error;
  };
  std::vector<Row> rows;
  for (const BannerLine& line : lines) {
    for (const std::string& row : Wrapped(cr, line.text, std::max(1.0, width - 2 * kSideMargin))) {
      // Rows past the limit are dropped from the end, so earlier lines win.
      if (static_cast<int>(rows.size()) < kMaxBannerRows) rows.push_back({row, line.error});
    }
  }
  const double height = kLinePitch * static_cast<double>(rows.size()) + kBottomPad;
  for (size_t i = 0; i < rows.size(); ++i) {
    // The strips meet without overlapping, as the translucent fill would show darker twice. Three
    // rows make a height of 68, with strips 0 to 24, 24 to 44 and 44 to 68; the baselines at 20,
    // 40 and 60 leave room for descenders.
    const double top = i == 0 ? 0 : kLinePitch * static_cast<double>(i) + kBottomPad / 2;
    const double bottom =
        i + 1 == rows.size() ? height : kLinePitch * static_cast<double>(i + 1) + kBottomPad / 2;
    cairo_rectangle(cr, 0, top, width, bottom - top);
    if (rows[i].error) {
      cairo_set_source_rgba(cr, 0.60, 0.05, 0.05, 0.92);
    } else {
      cairo_set_source_rgba(cr, 0.08, 0.20, 0.50, 0.92);
    }
    cairo_fill(cr);
  }
  cairo_set_source_rgb(cr, 1, 1, 1);
  for (size_t i = 0; i < rows.size(); ++i) {
    cairo_move_to(cr, kSideMargin, kLinePitch * static_cast<double>(i + 1));
    cairo_show_text(cr, rows[i].text.c_str());
  }
  cairo_restore(cr);
  return height;
}

void DrawHintLine(cairo_t* cr, double width, double height, const char* hint) {
  constexpr double kHintFontSize = 13;
  cairo_save(cr);
  cairo_rectangle(cr, 0, height - kHintHeight, width, kHintHeight);
  cairo_set_source_rgb(cr, 0.20, 0.21, 0.23);
  cairo_fill(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_source_rgb(cr, 0.92, 0.92, 0.92);
  cairo_set_font_size(cr, kHintFontSize);
  // The baseline lies a third of the font size below the bar's middle, which centres the text by
  // eye: about 592.3 in a view 600 high.
  cairo_move_to(cr, 8, height - kHintHeight / 2 + kHintFontSize / 3);
  cairo_show_text(cr, hint);
  cairo_restore(cr);
}

}  // namespace vek
