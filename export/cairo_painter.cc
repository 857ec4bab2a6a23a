/*
 * Paints placed text, model dates and diagrams on a cairo context, and measures text with the same
 * font set-up, so that measured and drawn letters agree. SetTarget must supply the context first;
 * without one the page-level calls do nothing. Each page item enters page units, draws and
 * restores the context. PaintDiagram replays a held drawing back into this painter, whose line,
 * path and text callbacks work only while the stroke batch exists. Lines wait in that batch as
 * cairo's current path, so everything else that paints or changes the line width strokes them
 * first.
 */
#include "export/cairo_painter.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>

#include "export/font_widths.h"

namespace vek {

namespace {

struct LayoutRelease {
  void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutRelease>;

// Outline metrics: hinting would move the letters off the places the
// document's metrics give them.
void SetUpContext(PangoContext* context) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(context, options);
  pango_context_set_round_glyph_positions(context, FALSE);
  cairo_font_options_destroy(options);
}

// The absolute size is in units of the drawing, free of any screen resolution, and counts in
// 1/PANGO_SCALE: size 12 becomes 12 * 1024 = 12288.
void SetFont(PangoLayout* layout, const TextStyle& style) {
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, FontFamily(style));
  pango_font_description_set_weight(font, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_absolute_size(font, style.size * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
}

// PostScript's show sets every letter at its advance width: no kerning and
// no ligatures, or lines would come out narrower than the document's.
void SetFeatures(PangoLayout* layout, bool kerned) {
  // The list takes over the inserted attribute, and the layout holds its own reference to the
  // list, so only the list is released here.
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_font_features_new(kerned ? "liga 0, clig 0"
                                                                         : "kern 0, liga 0, clig 0"));
  pango_layout_set_attributes(layout, attributes);
  pango_attr_list_unref(attributes);
}

// A layout of one line of `text` for `cr`.
LayoutPtr MakeLayout(cairo_t* cr, const std::string& text, const TextStyle& style,
                     bool kerned = false) {
  // This call makes a context for the layout alone, so changing its font options touches no other
  // layout. The layout must then be told of the change, or it could keep results from the old
  // options.
  LayoutPtr layout(pango_cairo_create_layout(cr));
  SetUpContext(pango_layout_get_context(layout.get()));
  pango_layout_context_changed(layout.get());
  SetFont(layout.get(), style);
  SetFeatures(layout.get(), kerned);
  pango_layout_set_text(layout.get(), text.c_str(), static_cast<int>(text.size()));
  return layout;
}

// Show keeps its font while this returns true, so a style field that SetFont comes to depend on
// must be compared here too.
bool SameStyle(const TextStyle& a, const TextStyle& b) {
  return a.mono == b.mono && a.bold == b.bold && a.symbol == b.symbol && a.size == b.size;
}

// x and y give the left end of the baseline, not the top of the line. The path is cleared at the
// end because the move would otherwise leave a current point in the next path; lines still
// gathered there would be lost, so they must be stroked before this call.
void ShowLayout(cairo_t* cr, double x, double y, PangoLayout* layout) {
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(layout, 0));
  cairo_new_path(cr);
}


// Adds to the current path without painting or closing it; the caller does both.
void AppendPath(cairo_t* cr, const PagePath& path) {
  for (const PathElement& e : path.elements) {
    const Point* p = e.points;
    switch (e.type) {
      case PathElement::Type::kMove: cairo_move_to(cr, p[0].x, p[0].y); break;
      case PathElement::Type::kLine: cairo_line_to(cr, p[0].x, p[0].y); break;
      case PathElement::Type::kCurve:
        cairo_curve_to(cr, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
        break;
    }
  }
}

}  // namespace

// Takes the logical rectangle, not the ink, so blanks count towards the width. A logical width of
// 2560 Pango units gives 2560 / 1024 = 2.5.
double TextWidth(cairo_t* cr, const std::string& text, const TextStyle& style) {
  LayoutPtr layout = MakeLayout(cr, text, style);
  PangoRectangle logical;
  pango_layout_get_extents(layout.get(), nullptr, &logical);
  return static_cast<double>(logical.width) / PANGO_SCALE;
}

// Gives the leading edge of each character, measured from the start of the line; the end of the
// last one is not included. A two-byte UTF-8 letter adds one offset, since its second byte is
// skipped.
std::vector<double> CharacterOffsets(cairo_t* cr, const std::string& text,
                                     const TextStyle& style, bool kerned) {
  LayoutPtr layout = MakeLayout(cr, text, style, kerned);
  std::vector<double> offsets;
  for (size_t at = 0; at < text.size(); ++at) {
    // A character starts at every byte that does not continue one.
    if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
    PangoRectangle place;
    pango_layout_index_to_pos(layout.get(), static_cast<int>(at), &place);
    offsets.push_back(static_cast<double>(place.x) / PANGO_SCALE);
  }
  return offsets;
}

void ShowText(cairo_t* cr, double x, double y, const std::string& text, const TextStyle& style) {
  LayoutPtr layout = MakeLayout(cr, text, style);
  ShowLayout(cr, x, y, layout.get());
}

// One context and one layout serve all calls of Show. Both stay null until the first call, and the
// destructor releases them.
struct TextLayouts::Held {
  PangoContext* context = nullptr;
  PangoLayout* layout = nullptr;
  /// A character no font has is drawn as '?', not as Pango's box of hex
  /// digits, which is as wide as no layout counts it.
  FontWidths fonts;
  TextStyle style;
  bool styled = false;
};

TextLayouts::TextLayouts() : held_(std::make_unique<Held>()) {}

TextLayouts::~TextLayouts() {
  if (held_->layout != nullptr) g_object_unref(held_->layout);
  if (held_->context != nullptr) g_object_unref(held_->context);
}

void TextLayouts::Show(cairo_t* cr, double x, double y, const std::string& text,
                       const TextStyle& style) {
  Held& held = *held_;
  if (held.context == nullptr) {
    // The default font map belongs to Pango and is not released; the context made from it is owned
    // here.
    held.context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    SetUpContext(held.context);
    held.layout = pango_layout_new(held.context);
    SetFeatures(held.layout, false);
  }
  // The drawing's transformation and surface, as a layout made for `cr`.
  pango_cairo_update_context(cr, held.context);
  pango_layout_context_changed(held.layout);
  // The styled flag forces the first SetFont: a default style could equal the one asked for
  // although the layout has no font yet.
  if (!held.styled || !SameStyle(held.style, style)) {
    SetFont(held.layout, style);
    held.style = style;
    held.styled = true;
  }
  const std::string drawn = held.fonts.Drawable(text);
  pango_layout_set_text(held.layout, drawn.c_str(), static_cast<int>(drawn.size()));
  ShowLayout(cr, x, y, held.layout);
}

// Measures the date with three blanks in front, in the date's own style, and leaves the placing to
// the overload that takes a width.
DateLine PlaceDate(cairo_t* cr, double right, double y, const std::string& date) {
  return PlaceDate(right, y, date, TextWidth(cr, "   " + date, DateTextStyle()));
}

namespace {

struct FreeTypeFace {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
};

// Also serves as cairo's destroy callback, hence the void pointer. The face goes first, because
// closing the library destroys its faces as well. The null checks let it clean up after a
// half-finished opening.
void ReleaseFace(void* data) {
  auto* held = static_cast<FreeTypeFace*>(data);
  if (held->face != nullptr) FT_Done_Face(held->face);
  if (held->library != nullptr) FT_Done_FreeType(held->library);
  delete held;
}

// Cairo tells user data apart by the address of the key, not its content, so this must be one
// object that lives as long as the program.
const cairo_user_data_key_t kFaceKey{};

// The file fontconfig gives for `family`; "" when none.
std::string FontFile(const char* family) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string file;
  FcChar8* name = nullptr;
  FcChar8* found = nullptr;
  // Fontconfig answers with the nearest font when the family is not installed. Comparing the
  // family name turns such a substitute down, so another font's glyphs are not used.
  if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch &&
      FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch &&
      std::string(reinterpret_cast<const char*>(found)) == family) {
    // Copied before the match is destroyed, since name points into it.
    file = reinterpret_cast<const char*>(name);
  }
  if (match != nullptr) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return file;
}

}  // namespace

// Adds the sign's outline to the current path and leaves filling or copying to the caller. False
// means that nothing was added: the font or the glyph is missing, or FreeType or cairo failed.
bool AppendCopyrightSign(cairo_t* cr, const DateLine& date) {
  const std::string file = FontFile("Standard Symbols PS");
  if (file.empty()) return false;
  auto* held = new FreeTypeFace;
  if (FT_Init_FreeType(&held->library) != 0 ||
      FT_New_Face(held->library, file.c_str(), 0, &held->face) != 0) {
    ReleaseFace(held);
    return false;
  }
  char name[] = "copyrightsans";
  const FT_UInt index = FT_Get_Name_Index(held->face, name);
  cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(held->face, 0);
  // The face keeps the FreeType face until cairo lets go of it.
  if (cairo_font_face_set_user_data(face, &kFaceKey, held, ReleaseFace) != CAIRO_STATUS_SUCCESS) {
    // Cairo did not take over the holder, so it is released by hand, after the font face that
    // refers to it.
    cairo_font_face_destroy(face);
    ReleaseFace(held);
    return false;
  }
  bool drawn = false;
  // FreeType returns index 0 for a glyph name the font does not have.
  if (index != 0) {
    // The save keeps the font change from the caller. The path is not part of the saved state, so
    // the outline survives the restore.
    cairo_save(cr);
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, kDateSignSize);
    const cairo_glyph_t glyph{index, date.signX, date.y};
    cairo_glyph_path(cr, &glyph, 1);
    cairo_restore(cr);
    drawn = true;
  }
  // Gives up only this reference; ReleaseFace runs once cairo has dropped its last one.
  cairo_font_face_destroy(face);
  return drawn;
}

// The recording surface has no bounds and serves only to give measure_ a context. measure_ is
// built from scratch_, so scratch_ must stay declared before it.
CairoTextMetrics::CairoTextMetrics()
    : scratch_(cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, nullptr)),
      measure_(cairo_create(scratch_.get())) {}

double CairoTextMetrics::Width(const std::string& text, const TextStyle& style) {
  return TextWidth(measure_.get(), text, style);
}

std::vector<double> CairoTextMetrics::CharacterOffsets(const std::string& text,
                                                       const TextStyle& style, bool kerned) {
  // The qualifier is needed because the member hides the free function of the same name.
  return vek::CharacterOffsets(measure_.get(), text, style, kerned);
}

std::vector<OutlineElement> CairoTextMetrics::CopyrightSign(const DateLine& date) {
  cairo_t* cr = measure_.get();
  // The context is shared by all measurements, so the path is emptied before and after; otherwise
  // leftovers would be copied into the outline.
  cairo_new_path(cr);
  std::vector<OutlineElement> outline;
  if (!AppendCopyrightSign(cr, date)) return outline;
  cairo_path_t* path = cairo_copy_path(cr);
  // A length counts the header and its points: a curve takes 1 + 3 = 4 entries, a close just 1.
  // That is why a close copies no points; the entry after it is the next header.
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
    const cairo_path_data_t* item = &path->data[i];
    OutlineElement element;
    int points = 1;
    switch (item->header.type) {
      case CAIRO_PATH_MOVE_TO: element.type = OutlineElement::Type::kMove; break;
      case CAIRO_PATH_LINE_TO: element.type = OutlineElement::Type::kLine; break;
      case CAIRO_PATH_CURVE_TO:
        element.type = OutlineElement::Type::kCurve;
        points = 3;
        break;
      case CAIRO_PATH_CLOSE_PATH:
        element.type = OutlineElement::Type::kClose;
        points = 0;
        break;
    }
    for (int k = 0; k < points; ++k) {
      element.points[k] = Point{item[k + 1].point.x, item[k + 1].point.y};
    }
    outline.push_back(element);
  }
  cairo_path_destroy(path);
  cairo_new_path(cr);
  return outline;
}

/// The black lines of a diagram gathered into one path for as long as they
/// share the dash pattern and the line width, and stroked at once, up to
/// kStrokeBatch of them. Black on black, with the dashes starting afresh at
/// every line's start (in cairo as in PostScript and PDF), one stroke of
/// many lines shows what many strokes show, at a fraction of the cost:
/// far fewer operations in a PDF, far fewer passes over the clip in a
/// picture.
class CairoPainter::StrokeBatch {
 public:
  explicit StrokeBatch(cairo_t* cr) : cr_(cr) {}

  /// A line with these dashes follows on the path; lines of another
  /// pattern, or a full batch, are stroked first.
  void Add(const DashPattern& given) {
    // Undashed patterns are all replaced by the default one, so solid lines compare equal and
    // share a batch. Call this before adding the line to the path, or a stroke made here would
    // draw the new line with the old dashes.
    const DashPattern dashes = given.Dashed() ? given : DashPattern{};
    if (pending_ > 0 && (!(dashes == dashes_) || pending_ >= kStrokeBatch)) Stroke();
    dashes_ = dashes;
    ++pending_;
  }

  /// Strokes what is gathered: before anything else is drawn or the line
  /// width changes.
  void Stroke() {
    if (pending_ == 0) return;
    pending_ = 0;
    // Set at each stroke, because a fill since the last one may have left another colour.
    cairo_set_source_rgb(cr_, 0, 0, 0);
    if (dashes_.count == 0) {
      cairo_stroke(cr_);
      return;
    }
    cairo_set_dash(cr_, dashes_.lengths, dashes_.count, 0);
    cairo_stroke(cr_);
    // Back to solid, so that outlines stroked outside the batch are not dashed.
    cairo_set_dash(cr_, nullptr, 0, 0);
  }

 private:
  cairo_t* cr_;
  int pending_ = 0;
  DashPattern dashes_;
};

CairoPainter::CairoPainter() : texts_(std::make_unique<TextLayouts>()) {}

CairoPainter::~CairoPainter() = default;

// The context is borrowed. A batch points to the old one, so it is dropped too, without being
// stroked.
void CairoPainter::SetTarget(cairo_t* cr) {
  cr_ = cr;
  lines_.reset();
}

// Saves the context, so each caller must restore it. The origin is moved before scaling and is
// therefore in points; what follows is in page units.
void CairoPainter::EnterPageUnits() {
  cairo_save(cr_);
  cairo_translate(cr_, page_setup::kOriginX, page_setup::kOriginTop);
  const double scale = page_setup::PointsPerUnit(info_.paperSize);
  cairo_scale(cr_, scale, scale);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_width(cr_, kPageLineWidth);
  cairo_set_source_rgb(cr_, 0, 0, 0);
}

// A size of zero or less keeps the previous one. The second argument is ignored: page text is
// painted in normal weight.
void CairoPainter::SetPageFont(double size, bool) {
  if (size > 0) pageFontSize_ = size;
}

void CairoPainter::PaintText(const PlacedText& text, double size) {
  if (text.text.empty()) return;
  cairo_set_source_rgb(cr_, 0, 0, 0);
  texts_->Show(cr_, text.at.x, text.at.y, text.text,
               TextStyle{text.mono, false, false, size * page_setup::kFontFactor});
}

void CairoPainter::PageText(const PlacedText& text) {
  if (cr_ == nullptr) return;
  EnterPageUnits();
  PaintText(text, pageFontSize_);
  cairo_restore(cr_);
}

void CairoPainter::ModelDate(double right, double y, const std::string& date) {
  if (cr_ == nullptr) return;
  EnterPageUnits();
  const DateLine line = PlaceDate(cr_, right, y, date);
  cairo_set_source_rgb(cr_, 0, 0, 0);
  // The outline is only on the path so far, hence the fill; without it the sign is drawn as
  // ordinary text.
  if (AppendCopyrightSign(cr_, line)) {
    cairo_fill(cr_);
  } else {
    texts_->Show(cr_, line.signX, line.y, line.sign, line.signStyle);
  }
  texts_->Show(cr_, line.textX, line.y, line.text, line.textStyle);
  cairo_restore(cr_);
  // Page text after the date uses the standard size until SetPageFont changes it.
  pageFontSize_ = kPageFontSize;
}

void CairoPainter::PaintDiagram(const PlacedDiagram& placed, const HeldDrawing& drawing) {
  if (cr_ == nullptr) return;
  const DiagramPlacement& at = placed.at;
  EnterPageUnits();
  // The second save holds the diagram's scale and clip, so they can be undone while page units
  // remain for the labels.
  cairo_save(cr_);
  cairo_translate(cr_, at.x, at.y);
  // Drawn before the scale and the clip, so the frame is measured in page units and not cut off.
  // The negative height makes it rise from the placement point, as y grows downwards.
  if (at.frame) {
    cairo_rectangle(cr_, 0, 0, at.frameWidth, -at.frameHeight);
    cairo_set_source_rgb(cr_, 0, 0, 0);
    cairo_stroke(cr_);
  }
  // With factor 0.5 and origin (4, 6), the drawing's point (2, -2) lands at ((2 + 4) * 0.5, (-2 +
  // 6) * 0.5) = (3, 2) from the placement point.
  cairo_scale(cr_, at.factor, at.factor);
  cairo_translate(cr_, at.originX, at.originY);
  // Adding 2 to the size makes up for the start at -2: a clipX of 10 gives a width of 12, from -2
  // to 10.
  cairo_rectangle(cr_, -2, -2, at.clipX + 2, at.clipY + 2);
  cairo_clip(cr_);
  diagramFontSize_ = at.fontSize;
  lines_ = std::make_unique<StrokeBatch>(cr_);
  // Replay stands first, so a diagram is still drawn after an earlier one failed, while ok_ stays
  // false once it is.
  ok_ = drawing.Replay(*this) && ok_;
  // The last lines must be stroked before the restore, while the diagram's scale, clip and line
  // width still hold.
  lines_->Stroke();
  lines_.reset();
  cairo_restore(cr_);
  // The labels stand on the page in the page font.
  pageFontSize_ = kPageFontSize;
  for (const PlacedText& label : placed.labels) PaintText(label, pageFontSize_);
  cairo_restore(cr_);
}

void CairoPainter::SetLineWidth(double width) {
  if (lines_ == nullptr) return;
  // Cairo applies the width when stroking, not when the path is built, so gathered lines need the
  // old width first.
  lines_->Stroke();
  cairo_set_line_width(cr_, width);
}

void CairoPainter::Line(Point from, Point to, LineKind, const DashPattern& dashes) {
  if (lines_ == nullptr) return;
  lines_->Add(dashes);
  // The move starts a separate subpath, which keeps this line unconnected to the one before and
  // restarts its dashes.
  cairo_move_to(cr_, from.x, from.y);
  cairo_line_to(cr_, to.x, to.y);
}

void CairoPainter::Curve(const Point (&p)[4], LineKind, const DashPattern& dashes) {
  if (lines_ == nullptr) return;
  lines_->Add(dashes);
  cairo_move_to(cr_, p[0].x, p[0].y);
  cairo_curve_to(cr_, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y);
}

void CairoPainter::Path(const PagePath& path, LineKind) {
  if (lines_ == nullptr || path.elements.empty()) return;
  if (!path.fill) {
    lines_->Add(DashPattern{});
    AppendPath(cr_, path);
    return;
  }
  // Gathered lines would otherwise become part of the filled shape; stroking them now also keeps
  // them beneath it, in drawing order.
  lines_->Stroke();
  AppendPath(cr_, path);
  cairo_close_path(cr_);
  const Rgb fill = FillRgb(path.grey, color_, info_.inColor);
  cairo_set_source_rgb(cr_, fill.red, fill.green, fill.blue);
  if (path.outline) {
    // A plain fill would use up the path. Keeping it lets the outline be stroked over the fill, so
    // its full width shows.
    cairo_fill_preserve(cr_);
    cairo_set_source_rgb(cr_, 0, 0, 0);
    cairo_stroke(cr_);
  } else {
    cairo_fill(cr_);
  }
}

void CairoPainter::DiagramText(const PlacedText& text, bool bold) {
  if (lines_ == nullptr) return;
  // Must come before Show, which clears the current path and would discard the gathered lines.
  lines_->Stroke();
  if (text.text.empty()) return;
  cairo_set_source_rgb(cr_, 0, 0, 0);
  texts_->Show(cr_, text.at.x, text.at.y, text.text,
               TextStyle{false, bold, false, diagramFontSize_ * page_setup::kFontFactor});
}

}  // namespace vek
