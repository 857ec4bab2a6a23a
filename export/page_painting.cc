// Painting a gathered page (page/page_gathering.h) with the cairo painter:
// whole, on several threads in layers of its diagrams, or only the area in
// which a later version of the page differs.
#include "export/page_painting.h"

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

#include "export/cairo_painter.h"

namespace vek {

namespace {

// `page` painted onto `cr` by one painter.
void PaintWithOnePainter(const DocumentInfo& info, const GatheredPage& page, cairo_t* cr) {
  CairoPainter painter;
  painter.OpenDocument(info);
  painter.SetTarget(cr);
  PaintGatheredPage(page, painter);
  painter.SetTarget(nullptr);
}

// Which items a painting takes (see PaintGatheredItems); null: all.
using Wanted = std::function<bool(const GatheredItem&, int diagram)>;

// Where each of `parts` runs of the page's diagrams begins (and, last, the
// diagram count): runs of about as many records of the wanted diagrams
// each.
std::vector<int> SplitDiagrams(const GatheredPage& page, int parts, const Wanted* wanted) {
  std::vector<int64_t> sizes;
  int64_t total = 0;
  for (const GatheredItem& item : page.items) {
    if (item.kind != GatheredItem::Kind::kDiagram) continue;
    const int index = static_cast<int>(sizes.size());
    const bool taken = wanted == nullptr || (*wanted)(item, index);
    // The extra 1 gives a wanted diagram without records some weight; an unwanted one weighs 0 and
    // cannot end a run.
    sizes.push_back(taken ? item.records + 1 : 0);
    total += sizes.back();
  }
  std::vector<int> starts{0};
  int64_t sum = 0;
  for (size_t i = 0; i < sizes.size(); ++i) {
    sum += sizes[i];
    const int part = static_cast<int>(starts.size());
    // A run ends once the sum reaches its share of the total. Sizes 5, 1, 1, 5 in two parts: 5 * 2
    // is below 12, 6 * 2 reaches it, so the second run starts at diagram 2. The last test keeps a
    // final run from being empty; fewer runs than asked for can result.
    if (part < parts && sizes[i] > 0 && sum * parts >= total * part && i + 1 < sizes.size()) {
      starts.push_back(static_cast<int>(i) + 1);
    }
  }
  // A page without diagrams gives {0, 0}, one empty run, which the caller paints with a single
  // painter.
  starts.push_back(static_cast<int>(sizes.size()));
  return starts;
}

// The page painted in layers, each run of diagrams by a painter of its own
// on a thread of its own onto a transparent picture of the target's size,
// the pictures laid over the target in page order. Diagrams stand apart
// on the page, so that this paints what one painter would.
void PaintInLayers(const DocumentInfo& info, const GatheredPage& page, cairo_t* cr, int threads,
                   const Wanted* wanted = nullptr) {
  cairo_surface_t* target = cairo_get_target(cr);
  const std::vector<int> starts = SplitDiagrams(page, threads, wanted);
  const int parts = static_cast<int>(starts.size()) - 1;
  // One run gains nothing from a layer, and a target that is not an image has no pixel size to
  // make layers of.
  if (parts < 2 || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) {
    if (wanted == nullptr) {
      PaintWithOnePainter(info, page, cr);
      return;
    }
    CairoPainter painter;
    painter.OpenDocument(info);
    painter.SetTarget(cr);
    PaintGatheredItems(page, painter, *wanted);
    painter.SetTarget(nullptr);
    return;
  }
  const int width = cairo_image_surface_get_width(target);
  const int height = cairo_image_surface_get_height(target);
  // Each layer takes over the target's matrix and tolerance, so that its pixels fall in the same
  // places and curves are flattened alike.
  cairo_matrix_t matrix;
  cairo_get_matrix(cr, &matrix);
  const double tolerance = cairo_get_tolerance(cr);
  std::vector<SurfacePtr> layers;
  for (int part = 0; part < parts; ++part) {
    layers.emplace_back(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  }
  // Runs on several threads at once: context and painter belong to the run, while page, info,
  // starts and the wanted test are shared and must only be read.
  auto paint = [&](int part) {
    cairo_t* layer = cairo_create(layers[static_cast<size_t>(part)].get());
    cairo_set_matrix(layer, &matrix);
    cairo_set_tolerance(layer, tolerance);
    CairoPainter painter;
    painter.OpenDocument(info);
    painter.SetTarget(layer);
    const int first = starts[static_cast<size_t>(part)];
    const int last = starts[static_cast<size_t>(part) + 1];
    PaintGatheredItems(page, painter, [&](const GatheredItem& item, int diagram) {
      if (wanted != nullptr && !(*wanted)(item, diagram)) return false;
      // Items given a negative index go to run 0, so they are painted once and lie below the later
      // layers. With starts {0, 2, 4}, run 1 takes diagrams 2 and 3.
      return diagram < 0 ? part == 0 : diagram >= first && diagram < last;
    });
    painter.SetTarget(nullptr);
    cairo_destroy(layer);
  };
  std::vector<std::thread> workers;
  // The calling thread paints run 0 itself, so four runs start three threads. All are joined
  // before any layer is read.
  for (int part = 1; part < parts; ++part) workers.emplace_back(paint, part);
  paint(0);
  for (std::thread& worker : workers) worker.join();
  cairo_save(cr);
  // The layers are already in the target's pixels; under the caller's matrix they would be scaled
  // and moved a second time.
  cairo_identity_matrix(cr);
  for (const SurfacePtr& layer : layers) {
    cairo_surface_flush(layer.get());
    cairo_set_source_surface(cr, layer.get(), 0, 0);
    cairo_paint(cr);
  }
  cairo_restore(cr);
}

// The bounds within which the items of a page paint, in points, with an
// em's room around texts for letters that reach beyond their advance.
class ItemAreas {
 public:
  // The one-pixel surface serves text measuring and receives no drawing. The page's largest font
  // size stands in for the size in force at each text, which can make a box too large but not too
  // small.
  ItemAreas(const DocumentInfo& info, const GatheredPage& page)
      : perUnit_(page_setup::PointsPerUnit(info.paperSize)),
        measure_(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1)),
        cr_(cairo_create(measure_.get())) {
    for (const GatheredItem& item : page.items) {
      if (item.kind == GatheredItem::Kind::kFont) largestFont_ = std::max(largestFont_, item.size);
    }
  }

  PageArea Of(const GatheredItem& item) const {
    switch (item.kind) {
      case GatheredItem::Kind::kText: return Text(item.text, largestFont_);
      case GatheredItem::Kind::kDate: {
        // The date's width is estimated, not measured: two page-font ems for each byte and four
        // more. It extends to the left, because item.right is where the date ends.
        const double em = 2 * kPageFontSize * page_setup::kFontFactor;
        const double width = (static_cast<double>(item.date.size()) + 4) * em;
        return Points(item.right - width, item.y - 1.5 * em, item.right + em, item.y + em);
      }
      case GatheredItem::Kind::kDiagram: return Diagram(item);
      default: return {};
    }
  }

 private:
  PageArea Points(double u0, double v0, double u1, double v1) const {
    // The corners may come in any order; each is scaled from page units to points and shifted by
    // the page origin.
    return {page_setup::kOriginX + std::min(u0, u1) * perUnit_,
            page_setup::kOriginTop + std::min(v0, v1) * perUnit_,
            page_setup::kOriginX + std::max(u0, u1) * perUnit_,
            page_setup::kOriginTop + std::max(v0, v1) * perUnit_};
  }
  PageArea Text(const PlacedText& text, double size) const {
    const double em = size * page_setup::kFontFactor;
    const double width = TextWidth(cr_.get(), text.text, TextStyle{text.mono, false, false, em});
    return Points(text.at.x - em, text.at.y - 1.5 * em, text.at.x + width + em,
                  text.at.y + em);
  }
  // The diagram's drawing (within its clip), its frame and labels.
  PageArea Diagram(const GatheredItem& item) const {
    const PlacedDiagram& placed = item.placed;
    const DiagramPlacement& at = placed.at;
    constexpr double kPad = 2;  // page units: half a frame's line and more
    // Starts from the clip, with 2 units of room at the low edges, in the diagram's own units.
    // Recorded ink can only narrow this; without it the whole clip counts.
    double u0 = -2, v0 = -2, u1 = at.clipX, v1 = at.clipY;
    if (item.inked) {
      u0 = std::max(u0, item.inkX0);
      v0 = std::max(v0, item.inkY0);
      u1 = std::min(u1, item.inkX1);
      v1 = std::min(v1, item.inkY1);
    }
    PageArea area;
    if (u1 > u0 && v1 > v0) {
      // Ink from 10 to 40 in a diagram at x 50 with factor 0.5 and origin 0 covers 55 to 70 on the
      // page, and 53 to 72 with the padding.
      area = Points(at.x + at.factor * (at.originX + u0) - kPad,
                    at.y + at.factor * (at.originY + v0) - kPad,
                    at.x + at.factor * (at.originX + u1) + kPad,
                    at.y + at.factor * (at.originY + v1) + kPad);
    }
    // The frame reaches up from at.y by its height and is added even when the drawing itself has
    // no area.
    if (at.frame) {
      area.Add(Points(at.x - kPad, at.y - at.frameHeight - kPad, at.x + at.frameWidth + kPad,
                      at.y + kPad));
    }
    for (const PlacedText& label : placed.labels) area.Add(Text(label, kPageFontSize));
    return area;
  }

  double perUnit_;
  double largestFont_ = kPageFontSize;
  // Must stay declared before cr_, because members are initialised in this order and the context
  // is created on this surface.
  SurfacePtr measure_;
  ContextPtr cr_;
};

bool SameText(const PlacedText& a, const PlacedText& b) {
  // Coordinates are compared exactly, so even a rounding difference counts as a change.
  return a.at.x == b.at.x && a.at.y == b.at.y && a.text == b.text && a.mono == b.mono;
}

bool SameColour(const Rgb& a, const Rgb& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

bool SamePlace(const PlacedDiagram& a, const PlacedDiagram& b) {
  const DiagramPlacement& p = a.at;
  const DiagramPlacement& q = b.at;
  if (p.x != q.x || p.y != q.y || p.frame != q.frame || p.frameWidth != q.frameWidth ||
      p.frameHeight != q.frameHeight || p.factor != q.factor || p.originX != q.originX ||
      p.originY != q.originY || p.clipX != q.clipX || p.clipY != q.clipY ||
      p.fontSize != q.fontSize || a.labels.size() != b.labels.size()) {
    return false;
  }
  for (size_t i = 0; i < a.labels.size(); ++i) {
    if (!SameText(a.labels[i], b.labels[i])) return false;
  }
  return true;
}

// Whether two page items other than diagrams paint alike.
bool SamePageItem(const GatheredItem& a, const GatheredItem& b) {
  switch (a.kind) {
    case GatheredItem::Kind::kFont: return a.size == b.size && a.bold == b.bold;
    case GatheredItem::Kind::kText: return SameText(a.text, b.text);
    case GatheredItem::Kind::kDate: return a.right == b.right && a.y == b.y && a.date == b.date;
    case GatheredItem::Kind::kColor: return SameColour(a.color, b.color);
    // ChangedArea compares diagrams itself, by digest, place and colours, and does not bring them
    // here.
    case GatheredItem::Kind::kDiagram: return false;
  }
  return false;
}

}  // namespace

void PageArea::Add(const PageArea& o) {
  // An empty area must not pull the union towards its own corner. Otherwise the result spans both:
  // 10 to 20 and 30 to 40 give 10 to 40.
  if (o.Empty()) return;
  if (Empty()) {
    *this = o;
    return;
  }
  x0 = std::min(x0, o.x0);
  y0 = std::min(y0, o.y0);
  x1 = std::max(x1, o.x1);
  y1 = std::max(y1, o.y1);
}

bool ChangedArea(const DocumentInfo& info, const GatheredPage& before, const GatheredPage& now,
                 PageArea& area) {
  area = {};
  // Items are paired by position, so an added or removed one cannot be expressed as an area. On
  // false, here or further down, the area may be partly filled and must not be used; true with an
  // empty area means that nothing differs.
  if (before.items.size() != now.items.size() || !before.ok || !now.ok) return false;
  const ItemAreas beforeAreas(info, before);
  const ItemAreas nowAreas(info, now);
  // The fill colour in force on each page is followed along, since a diagram with unchanged
  // operations can still paint differently when it inherits another colour.
  Rgb colourBefore, colourNow;
  for (size_t i = 0; i < now.items.size(); ++i) {
    const GatheredItem& a = before.items[i];
    const GatheredItem& b = now.items[i];
    if (a.kind != b.kind) return false;
    if (b.kind != GatheredItem::Kind::kDiagram) {
      if (!SamePageItem(a, b)) return false;
      if (b.kind == GatheredItem::Kind::kColor) {
        colourBefore = a.color;
        colourNow = b.color;
      }
      continue;
    }
    // A digest of 0 matches nothing, not even another 0, so such a diagram counts as changed.
    const bool same = a.digest != 0 && a.digest == b.digest && SamePlace(a.placed, b.placed) &&
                      SameColour(colourBefore, colourNow) &&
                      SameColour(a.colourAfter, b.colourAfter);
    if (!same) {
      // Both places count: the old one has to lose the former drawing and the new one has to show
      // the current.
      area.Add(beforeAreas.Of(a));
      area.Add(nowAreas.Of(b));
    }
    colourBefore = a.colourAfter;
    colourNow = b.colourAfter;
  }
  return true;
}

void PaintGatheredArea(const DocumentInfo& info, const GatheredPage& page, cairo_t* cr,
                       const PageArea& area, int threads) {
  // Measured once, before the painters start.
  const ItemAreas areas(info, page);
  std::vector<PageArea> boxes;
  // One box for each item, in item order. Measuring goes through the single context in areas, so
  // it must not be moved into the wanted test, which runs on several threads.
  for (const GatheredItem& item : page.items) boxes.push_back(areas.Of(item));
  const Wanted wanted = [&](const GatheredItem& item, int) {
    // The item's address gives its index, which holds only while the test receives references into
    // page.items and no copies.
    return boxes[static_cast<size_t>(&item - page.items.data())].Meets(area);
  };
  // Items meeting the area are chosen whole; this function itself neither clears the area nor sets
  // a clip to it.
  PaintInLayers(info, page, cr, threads, &wanted);
}

void PaintGathered(const DocumentInfo& info, const GatheredPage& page, cairo_t* cr,
                   int threads) {
  if (threads > 1) {
    PaintInLayers(info, page, cr, threads);
  } else {
    PaintWithOnePainter(info, page, cr);
  }
}

}  // namespace vek
