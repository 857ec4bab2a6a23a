#include "export/svg_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "export/cairo_painter.h"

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

std::string Escaped(const std::string& text) {
  std::string out;
  for (char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += ch;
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

// The current path of `cr` as SVG path data.
std::string PathData(cairo_t* cr) {
  cairo_path_t* path = cairo_copy_path(cr);
  std::string d;
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
    const cairo_path_data_t* item = &path->data[i];
    auto point = [&](int k) { return Number(item[k].point.x) + " " + Number(item[k].point.y); };
    switch (item->header.type) {
      case CAIRO_PATH_MOVE_TO: d += "M" + point(1); break;
      case CAIRO_PATH_LINE_TO: d += "L" + point(1); break;
      case CAIRO_PATH_CURVE_TO: d += "C" + point(1) + " " + point(2) + " " + point(3); break;
      case CAIRO_PATH_CLOSE_PATH: d += "Z"; break;
    }
  }
  cairo_path_destroy(path);
  return d;
}

/// A letter moved by less than this (text units) keeps its run.
constexpr double kKerningTolerance = 0.05;

class SvgBuilder {
 public:
  explicit SvgBuilder(const PageDrawing& drawing)
      : drawing_(drawing),
        scratch_(cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, nullptr)),
        measure_(cairo_create(scratch_)) {}
  ~SvgBuilder() {
    cairo_destroy(measure_);
    cairo_surface_destroy(scratch_);
  }
  SvgBuilder(const SvgBuilder&) = delete;
  SvgBuilder& operator=(const SvgBuilder&) = delete;

  void Begin(const SvgFrame& frame) {
    out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out_ += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(frame.width) +
            "pt\" height=\"" + Number(frame.height) + "pt\" viewBox=\"" + Number(frame.x) + " " +
            Number(frame.y) + " " + Number(frame.width) + " " + Number(frame.height) + "\">\n";
    const double scale = page_setup::PointsPerUnit(drawing_.paperSize());
    out_ += "<g transform=\"translate(" + Number(page_setup::kOriginX) + " " +
            Number(page_setup::kOriginTop) + ") scale(" + Number(scale, kScalePlaces) +
            ")\" stroke-linecap=\"round\" stroke-linejoin=\"round\""
            // Letters at their advance widths, as the document sets them.
            " style=\"font-kerning:none;font-variant-ligatures:none\">\n";
  }

  std::string End() {
    out_ += "</g>\n</svg>\n";
    return out_;
  }

  void Text(double x, double y, const std::string& text, const TextStyle& style) {
    out_ += "<text x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" font-family=\"" +
            FontFamily(style) + "\" font-size=\"" + Number(style.size) + "\"";
    if (style.bold) out_ += " font-weight=\"bold\"";
    out_ += " xml:space=\"preserve\">" + PlacedRuns(x, text, style) + "</text>\n";
  }

  // The text with its letters at the advance widths, as on paper. SVG
  // renderers kern; where kerning would move a letter, a run of its own
  // (a tspan with its place) starts, so the text stays one searchable,
  // editable line.
  std::string PlacedRuns(double x, const std::string& text, const TextStyle& style) {
    const std::vector<double> plain = CharacterOffsets(measure_, text, style);
    const std::vector<double> kerned = CharacterOffsets(measure_, text, style, true);
    std::string runs;
    size_t runStart = 0, runByte = 0, character = 0;
    bool inSpan = false;
    for (size_t at = 0; at <= text.size(); ++at) {
      if (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
      const bool moved = at < text.size() && character < plain.size() &&
                         std::abs((kerned[character] - kerned[runStart]) -
                                  (plain[character] - plain[runStart])) > kKerningTolerance;
      if (at == text.size() || moved) {
        runs += Escaped(text.substr(runByte, at - runByte));
        if (inSpan) runs += "</tspan>";
        if (moved) {
          runs += "<tspan x=\"" + Number(x + plain[character]) + "\">";
          inSpan = true;
          runStart = character;
          runByte = at;
        }
      }
      ++character;
    }
    return runs;
  }

  void PlacedTextElement(const PlacedText& text) {
    Text(text.x, text.y, text.text,
         TextStyle{text.mono, false, false, text.size * page_setup::kFontFactor});
  }

  void Date(const DrawnPage& page) {
    const DateLine date = PlaceDate(measure_, page);
    cairo_new_path(measure_);
    if (AppendCopyrightSign(measure_, date)) {
      out_ += "<path class=\"copyright\" d=\"" + PathData(measure_) + "\"/>\n";
      cairo_new_path(measure_);
    } else {
      Text(date.signX, date.y, date.sign, date.signStyle);
    }
    Text(date.textX, date.y, date.text, date.textStyle);
  }

  void Diagram(const DiagramDrawing& diagram) {
    const DiagramPlacement& at = diagram.at;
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
            Number(at.originX) + " " + Number(at.originY) + ")\" clip-path=\"url(#clip-" + id + ")\">\n";
    out_ += "<clipPath id=\"clip-" + id + "\"><rect x=\"-2\" y=\"-2\" width=\"" +
            Number(std::max(0.0, at.clipX + 2)) + "\" height=\"" +
            Number(std::max(0.0, at.clipY + 2)) + "\"/></clipPath>\n";
    Ops(diagram);
    out_ += "</g>\n</g>\n";
    for (const PlacedText& label : diagram.labels) PlacedTextElement(label);
    out_ += "</g>\n";
  }

 private:
  std::string Stroke(LineKind kind, const double* dashes, int count) const {
    std::string s = " class=\"" + std::string(KindClass(kind)) +
                    "\" stroke=\"black\" stroke-width=\"" + Number(width_) + "\"";
    bool any = false;
    for (int i = 0; i < count; ++i) any = any || dashes[i] > 0;
    if (any) {
      s += " stroke-dasharray=\"";
      for (int i = 0; i < count; ++i) s += (i ? " " : "") + Number(dashes[i]);
      s += "\"";
    }
    return s;
  }

  std::string FillColor(double grey, const Rgb01& color) const {
    const Rgb01 fill = FillRgb(grey, color, drawing_.inColor());
    auto byte = [](double v) { return std::to_string(static_cast<int>(v * 255 + 0.5)); };
    return "rgb(" + byte(fill.red) + "," + byte(fill.green) + "," + byte(fill.blue) + ")";
  }

  void Ops(const DiagramDrawing& diagram) {
    width_ = kPageLineWidth;
    Rgb01 color = diagram.startColor;
    const TextStyle text{false, false, false, diagram.at.fontSize * page_setup::kFontFactor};
    for (const DrawOp& op : diagram.ops) {
      const std::vector<double>& v = op.values;
      switch (op.type) {
        case DrawOp::Type::kLineWidth:
          width_ = v[0];
          break;
        case DrawOp::Type::kFillColor:
          color = Rgb01{v[0], v[1], v[2]};
          break;
        case DrawOp::Type::kLine:
          out_ += "<line x1=\"" + Number(v[0]) + "\" y1=\"" + Number(v[1]) + "\" x2=\"" +
                  Number(v[2]) + "\" y2=\"" + Number(v[3]) + "\"" +
                  Stroke(op.kind, v.data() + 4, static_cast<int>(v.size()) - 4) +
                  " fill=\"none\"/>\n";
          break;
        case DrawOp::Type::kCurve:
          out_ += "<path d=\"M" + Number(v[0]) + " " + Number(v[1]) + " C";
          for (int i = 2; i < 8; ++i) out_ += " " + Number(v[i]);
          out_ += "\"" + Stroke(op.kind, v.data() + 8, v[8] > 0 ? 2 : 0) + " fill=\"none\"/>\n";
          break;
        case DrawOp::Type::kPolygon:
          Polygon(op, color);
          break;
        case DrawOp::Type::kText: {
          TextStyle style = text;
          style.bold = op.bold;
          Text(op.x, op.y, op.text, style);
          break;
        }
      }
    }
  }

  void Polygon(const DrawOp& op, const Rgb01& color) {
    const size_t n = op.control.size();
    if (n == 0) return;
    const std::vector<double>& v = op.values;
    std::string d = "M" + Number(v[0]) + " " + Number(v[1]);
    size_t i = 1;
    while (i < n) {
      if (op.control[i] && i + 2 < n) {
        d += " C";
        for (size_t k = 2 * i; k < 2 * i + 6; ++k) d += " " + Number(v[k]);
        i += 3;
      } else {
        d += " L" + Number(v[2 * i]) + " " + Number(v[2 * i + 1]);
        i += 1;
      }
    }
    if (!op.fill) {
      out_ += "<path d=\"" + d + "\"" + Stroke(op.kind, nullptr, 0) + " fill=\"none\"/>\n";
      return;
    }
    out_ += "<path d=\"" + d + " Z\" class=\"fill\" fill=\"" + FillColor(op.grey, color) + "\"";
    if (op.outline) {
      out_ += " stroke=\"black\" stroke-width=\"" + Number(width_) + "\"";
    }
    out_ += "/>\n";
  }

  const PageDrawing& drawing_;
  /// A context for measuring texts as the painter does and for the sign's
  /// outline; unbounded, since an image would leave out glyphs outside it.
  cairo_surface_t* scratch_;
  cairo_t* measure_;
  std::string out_;
  double width_ = kPageLineWidth;
  int diagrams_ = 0;
};

}  // namespace

std::string SvgOfPage(const PageDrawing& drawing, const DrawnPage& page, const SvgFrame& frame) {
  SvgBuilder svg(drawing);
  svg.Begin(frame);
  for (const PlacedText& text : page.texts) svg.PlacedTextElement(text);
  if (page.date) svg.Date(page);
  for (const DiagramDrawing& diagram : page.diagrams) svg.Diagram(diagram);
  return svg.End();
}

std::string SvgOfDiagram(const PageDrawing& drawing, const DiagramDrawing& diagram,
                         const SvgFrame& frame) {
  SvgBuilder svg(drawing);
  svg.Begin(frame);
  svg.Diagram(diagram);
  return svg.End();
}

}  // namespace vek
