#include "export/svg_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>


namespace vek {

namespace {

constexpr int kScalePlaces = 7;

// Coordinates to a thousandth; a scale needs more places, since a page's
// width multiplies its error.
std::string Number(double value, int places = 3) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", places, value);
  std::string s = text;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

// Whether XML allows the character in a document (tab, line feed and
// carriage return among the controls; no surrogates, U+FFFE or U+FFFF).
bool XmlAllows(char32_t code) {
  if (code < 0x20) return code == '\t' || code == '\n' || code == '\r';
  if (code >= 0xD800 && code <= 0xDFFF) return false;
  return code != 0xFFFE && code != 0xFFFF && code <= 0x10FFFF;
}

/// What stands for a character XML forbids: U+FFFD.
constexpr char kReplacement[] = "\xEF\xBF\xBD";

// The character at `text[at]`, moving `at` past it; 0xFFFD for a byte that
// starts no well-formed sequence. The module links no converter code, so
// it decodes for itself.
char32_t NextCharacter(std::string_view text, size_t& at) {
  const unsigned char lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  const int length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead >= 0xF5 || at + length - 1 > text.size()) return 0xFFFD;
  char32_t code = lead & (0x7F >> length);
  for (int i = 0; i < length - 1; ++i) {
    const unsigned char next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0xFFFD;
    code = (code << 6) | (next & 0x3F);
  }
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0xFFFD;
  at += length - 1;
  return code;
}

// A text as XML character data or an attribute value. A character XML
// forbids, or a byte that starts none, becomes U+FFFD, one character for
// one, so that the runs' places still count the text's characters; one
// such character would make the whole file unreadable.
std::string Escaped(const std::string& text) {
  std::string out;
  const std::string_view view(text);
  for (size_t at = 0; at < view.size();) {
    const size_t start = at;
    const char32_t code = NextCharacter(view, at);
    switch (code) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        if (XmlAllows(code) && code != 0xFFFD) {
          out.append(view.substr(start, at - start));
        } else {
          out += kReplacement;
        }
    }
  }
  return out;
}

const char* KindClass(LineKind kind) {
  switch (kind) {
    case LineKind::kLine: return "line";
    case LineKind::kBold: return "bold";
    case LineKind::kValley: return "valley";
    case LineKind::kMountain: return "mountain";
    case LineKind::kDotted: return "dotted";
    case LineKind::kCurve: return "curve";
    case LineKind::kPolygon: return "fill";
  }
  return "line";
}

// An outline as SVG path data.
std::string PathData(const std::vector<OutlineElement>& outline) {
  std::string d;
  for (const OutlineElement& item : outline) {
    auto point = [&](int k) { return Number(item.points[k].x) + " " + Number(item.points[k].y); };
    switch (item.type) {
      case OutlineElement::Type::kMove: d += "M" + point(0); break;
      case OutlineElement::Type::kLine: d += "L" + point(0); break;
      case OutlineElement::Type::kCurve: d += "C" + point(0) + " " + point(1) + " " + point(2); break;
      case OutlineElement::Type::kClose: d += "Z"; break;
    }
  }
  return d;
}

/// Kerning that moves no letter by more than this (text units) is left
/// alone.
constexpr double kKerningTolerance = 0.05;

// The font the document's fonts resolve to first, then the fonts of the
// same metrics or look where it is not installed.
std::string FamilyList(const TextStyle& style) {
  const std::string first = std::string("'") + FontFamily(style) + "'";
  if (style.mono) return first + ", 'Courier New', Courier, 'Liberation Mono', monospace";
  return first + ", Helvetica, Arial, 'Liberation Sans', sans-serif";
}

}  // namespace

SvgPainter::SvgPainter(std::unique_ptr<TextMetrics> metrics) : metrics_(std::move(metrics)) {}

SvgPainter::~SvgPainter() = default;

void SvgPainter::Flush(bool all) {
  constexpr size_t kFlushSize = 1 << 16;
  if (!all && out_.size() < kFlushSize) return;
  if (file_ != nullptr && std::fwrite(out_.data(), 1, out_.size(), file_) != out_.size()) {
    ok_ = false;
  }
  if (sink_ != nullptr) *sink_ += out_;
  out_.clear();
}

void SvgPainter::Begin(std::string* out, const SvgFrame& frame) {
  Begin(static_cast<std::FILE*>(nullptr), frame);
  sink_ = out;
}

void SvgPainter::Begin(std::FILE* out, const SvgFrame& frame) {
  file_ = out;
  sink_ = nullptr;
  ok_ = true;
  out_.clear();
  diagrams_ = 0;
  out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(frame.width) +
          "pt\" height=\"" + Number(frame.height) + "pt\" viewBox=\"" + Number(frame.x) + " " +
          Number(frame.y) + " " + Number(frame.width) + " " + Number(frame.height) + "\">\n";
  const double scale = page_setup::PointsPerUnit(info_.paperSize);
  out_ += "<g transform=\"translate(" + Number(page_setup::kOriginX) + " " +
          Number(page_setup::kOriginTop) + ") scale(" + Number(scale, kScalePlaces) +
          ")\" stroke-linecap=\"round\" stroke-linejoin=\"round\""
          // No ligatures, as the document sets its letters.
          " style=\"font-variant-ligatures:none\">\n";
}

bool SvgPainter::End() {
  out_ += "</g>\n</svg>\n";
  Flush(true);
  file_ = nullptr;
  sink_ = nullptr;
  return ok_;
}

void SvgPainter::SetPageFont(double size, bool) {
  if (size > 0) pageFontSize_ = size;
}

void SvgPainter::Text(double x, double y, const std::string& given, bool mono, bool bold,
                      double size) {
  const std::string text = metrics_->Drawable(given);
  const TextStyle style{mono, bold, false, size};
  const KerningFit fit = FitKerning(text, style);
  out_ += "<text x=\"" + Number(x + fit.shift) + "\" y=\"" + Number(y) + "\" font-family=\"" +
          FamilyList(style) + "\" font-size=\"" + Number(style.size) + "\"";
  if (style.bold) out_ += " font-weight=\"bold\"";
  if (fit.spacing != 0) out_ += " letter-spacing=\"" + Number(fit.spacing) + "\"";
  out_ += " xml:space=\"preserve\">" + Escaped(text) + "</text>\n";
  Flush(false);
}

// SVG renderers kern, and not all of them can be told not to (librsvg
// takes no font-kerning or font-feature-settings): the spacing that
// kerning takes out of a line is given back between its letters, with the
// letter spacing and the start that put the letters nearest (least squares)
// to their places at the advance widths, so that the line stays one text
// element that an editor edits whole.
KerningFit SvgPainter::FitKerning(const std::string& text, const TextStyle& style) {
  const std::vector<double> plain = metrics_->CharacterOffsets(text, style, false);
  if (plain.size() < 2) return {};
  const std::vector<double> kerned = metrics_->CharacterOffsets(text, style, true);
  if (kerned.size() != plain.size()) return {};
  const double n = static_cast<double>(plain.size());
  double sumI = 0, sumD = 0, sumII = 0, sumID = 0, largest = 0;
  for (size_t i = 0; i < plain.size(); ++i) {
    const double d = plain[i] - kerned[i];
    const double at = static_cast<double>(i);
    sumI += at;
    sumD += d;
    sumII += at * at;
    sumID += at * d;
    largest = std::max(largest, std::abs(d));
  }
  if (largest <= kKerningTolerance) return {};
  KerningFit fit;
  fit.spacing = (n * sumID - sumI * sumD) / (n * sumII - sumI * sumI);
  fit.shift = (sumD - fit.spacing * sumI) / n;
  return fit;
}

void SvgPainter::PageText(const PlacedText& text) {
  if (text.text.empty()) return;
  Text(text.at.x, text.at.y, text.text, text.mono, false,
       pageFontSize_ * page_setup::kFontFactor);
}

void SvgPainter::ModelDate(double right, double y, const std::string& date) {
  const DateLine line = PlaceDate(*metrics_, right, y, date);
  const std::vector<OutlineElement> sign = metrics_->CopyrightSign(line);
  if (!sign.empty()) {
    out_ += "<path class=\"copyright\" d=\"" + PathData(sign) + "\"/>\n";
  } else {
    Text(line.signX, line.y, line.sign, line.signStyle.mono, false, line.signStyle.size);
  }
  Text(line.textX, line.y, line.text, false, false, line.textStyle.size);
  pageFontSize_ = kPageFontSize;
}

void SvgPainter::PaintDiagram(const PlacedDiagram& placed, const HeldDrawing& drawing) {
  const DiagramPlacement& at = placed.at;
  ++diagrams_;
  const std::string id = std::to_string(diagrams_);
  out_ += "<g class=\"diagram\" id=\"diagram-" + id + "\">\n";
  out_ += "<g transform=\"translate(" + Number(at.x) + " " + Number(at.y) + ")\">\n";
  if (at.frame) {
    out_ += "<rect class=\"frame\" x=\"0\" y=\"" + Number(-at.frameHeight) + "\" width=\"" +
            Number(at.frameWidth) + "\" height=\"" + Number(at.frameHeight) +
            "\" fill=\"none\" stroke=\"black\" stroke-width=\"" + Number(kPageLineWidth) +
            "\"/>\n";
  }
  out_ += "<g transform=\"scale(" + Number(at.factor, kScalePlaces) + ") translate(" +
          Number(at.originX) + " " + Number(at.originY) + ")\" clip-path=\"url(#clip-" + id +
          ")\">\n";
  out_ += "<clipPath id=\"clip-" + id + "\"><rect x=\"-2\" y=\"-2\" width=\"" +
          Number(std::max(0.0, at.clipX + 2)) + "\" height=\"" +
          Number(std::max(0.0, at.clipY + 2)) + "\"/></clipPath>\n";
  width_ = kPageLineWidth;
  diagramFontSize_ = at.fontSize;
  if (!drawing.Replay(*this)) ok_ = false;
  out_ += "</g>\n</g>\n";
  pageFontSize_ = kPageFontSize;
  for (const PlacedText& label : placed.labels) PageText(label);
  out_ += "</g>\n";
  Flush(false);
}

std::string SvgPainter::Stroke(LineKind kind, const DashPattern& dashes) const {
  std::string s = " class=\"" + std::string(KindClass(kind)) +
                  "\" stroke=\"black\" stroke-width=\"" + Number(width_) + "\"";
  if (dashes.Dashed()) {
    s += " stroke-dasharray=\"";
    for (int i = 0; i < dashes.count; ++i) s += (i ? " " : "") + Number(dashes.lengths[i]);
    s += "\"";
  }
  return s;
}

std::string SvgPainter::FillColor(double grey) const {
  const Rgb fill = FillRgb(grey, color_, info_.inColor);
  auto byte = [](double v) { return std::to_string(static_cast<int>(v * 255 + 0.5)); };
  return "rgb(" + byte(fill.red) + "," + byte(fill.green) + "," + byte(fill.blue) + ")";
}

void SvgPainter::Line(Point from, Point to, LineKind kind, const DashPattern& dashes) {
  out_ += "<line x1=\"" + Number(from.x) + "\" y1=\"" + Number(from.y) + "\" x2=\"" +
          Number(to.x) + "\" y2=\"" + Number(to.y) + "\"" + Stroke(kind, dashes) +
          " fill=\"none\"/>\n";
  Flush(false);
}

void SvgPainter::Curve(const Point (&p)[4], LineKind kind, const DashPattern& dashes) {
  out_ += "<path d=\"M" + Number(p[0].x) + " " + Number(p[0].y) + " C";
  for (int i = 1; i < 4; ++i) out_ += " " + Number(p[i].x) + " " + Number(p[i].y);
  out_ += "\"" + Stroke(kind, dashes) + " fill=\"none\"/>\n";
  Flush(false);
}

void SvgPainter::Path(const PagePath& path, LineKind kind) {
  if (path.elements.empty()) return;
  std::string d;
  for (const PathElement& e : path.elements) {
    const Point* p = e.points;
    switch (e.type) {
      case PathElement::Type::kMove: d += "M" + Number(p[0].x) + " " + Number(p[0].y); break;
      case PathElement::Type::kLine: d += " L" + Number(p[0].x) + " " + Number(p[0].y); break;
      case PathElement::Type::kCurve:
        d += " C";
        for (int k = 0; k < 3; ++k) d += " " + Number(p[k].x) + " " + Number(p[k].y);
        break;
    }
  }
  if (!path.fill) {
    out_ += "<path d=\"" + d + "\"" + Stroke(kind, DashPattern{}) + " fill=\"none\"/>\n";
  } else {
    out_ += "<path d=\"" + d + " Z\" class=\"fill\" fill=\"" + FillColor(path.grey) + "\"";
    if (path.outline) out_ += " stroke=\"black\" stroke-width=\"" + Number(width_) + "\"";
    out_ += "/>\n";
  }
  Flush(false);
}

void SvgPainter::DiagramText(const PlacedText& text, bool bold) {
  if (text.text.empty()) return;
  Text(text.at.x, text.at.y, text.text, false, bold, diagramFontSize_ * page_setup::kFontFactor);
}

}  // namespace vek
