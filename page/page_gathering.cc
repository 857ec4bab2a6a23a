/*
 * Keeps a page's painter calls as a list of items and plays that list into a painter, whole or in
 * part. PageGatherer follows the fill colour and the page font's size whether or not a page is
 * set, and SetPage writes both as the new page's first items. Painting walks the items in order
 * and asks a predicate about texts, dates and diagrams; for a date or diagram left out, it sets
 * the state that item would have left behind.
 */
#include "page/page_gathering.h"

#include <climits>
#include <utility>

namespace vek {

namespace {

/// Passes a drawing on to its copy and notes the last fill colour, which a
/// painter keeps from one diagram to the next.
class ColourWatch : public IgnoringPainter {
 public:
  // `colour` is what the painter holds before the drawing; a drawing that sets no fill colour
  // gives it back unchanged.
  ColourWatch(PageCanvas& to, Rgb colour) : to_(to), colour_(colour) {}
  Rgb colour() const { return colour_; }

  void SetLineWidth(double width) override { to_.SetLineWidth(width); }
  void SetFillColor(const Rgb& color) override {
    colour_ = color;
    to_.SetFillColor(color);
  }
  void Line(Point from, Point to, LineKind kind, const DashPattern& dashes) override {
    to_.Line(from, to, kind, dashes);
  }
  void Curve(const Point (&points)[4], LineKind kind, const DashPattern& dashes) override {
    to_.Curve(points, kind, dashes);
  }
  void Path(const PagePath& path, LineKind kind) override { to_.Path(path, kind); }
  void DiagramText(const PlacedText& text, bool bold) override { to_.DiagramText(text, bold); }

 private:
  PageCanvas& to_;
  Rgb colour_;
};

}  // namespace

bool PaintGatheredPage(const GatheredPage& page, PlacedPainter& painter) {
  return PaintGatheredPart(page, painter, 0, INT_MAX, true);
}

bool PaintGatheredPart(const GatheredPage& page, PlacedPainter& painter, int first, int last,
                       bool pageTexts) {
  // Page texts and dates come with index -1. The range is half open: first 2 and last 5 paint
  // diagrams 2, 3 and 4.
  return PaintGatheredItems(page, painter, [=](const GatheredItem&, int diagram) {
    return diagram < 0 ? pageTexts : diagram >= first && diagram < last;
  });
}

bool PaintGatheredItems(const GatheredPage& page, PlacedPainter& painter,
                        const std::function<bool(const GatheredItem&, int diagram)>& wanted) {
  // Starts from the page's own flag, so a copy that failed while gathering is reported even when
  // the painting itself goes well.
  bool ok = page.ok;
  int diagram = 0;
  for (const GatheredItem& item : page.items) {
    switch (item.kind) {
      case GatheredItem::Kind::kFont: painter.SetPageFont(item.size, item.bold); break;
      case GatheredItem::Kind::kText:
        if (wanted(item, -1)) painter.PageText(item.text);
        break;
      case GatheredItem::Kind::kDate:
        if (wanted(item, -1)) {
          painter.ModelDate(item.right, item.y, item.date);
        } else {
          painter.SetPageFont(kPageFontSize, false);
        }
        break;
      case GatheredItem::Kind::kColor: painter.SetFillColor(item.color); break;
      case GatheredItem::Kind::kDiagram:
        if (wanted(item, diagram)) {
          if (item.drawing != nullptr) {
            painter.PaintDiagram(item.placed, *item.drawing);
          } else {
            ok = false;
          }
        } else {
          painter.SetFillColor(item.colourAfter);
          painter.SetPageFont(kPageFontSize, false);
        }
        // Counted for left-out diagrams too, so an index means the same diagram in each partial
        // painting.
        ++diagram;
        break;
    }
  }
  return ok;
}

void PageGatherer::SetPage(GatheredPage* page) {
  page_ = page;
  if (page_ == nullptr) return;
  Add(GatheredItem::Kind::kFont).size = fontSize_;
  Add(GatheredItem::Kind::kColor).color = colour_;
}

// Needs a page set. The reference holds until the next Add, which may move the items in memory.
GatheredItem& PageGatherer::Add(GatheredItem::Kind kind) {
  GatheredItem& item = page_->items.emplace_back();
  item.kind = kind;
  return item;
}

void PageGatherer::SetPageFont(double size, bool bold) {
  // A size of zero or less leaves the followed size as it was, but still goes into the item as
  // given.
  if (size > 0) fontSize_ = size;
  if (page_ == nullptr) return;
  GatheredItem& item = Add(GatheredItem::Kind::kFont);
  item.size = size;
  item.bold = bold;
}

void PageGatherer::PageText(const PlacedText& text) {
  if (page_ != nullptr) Add(GatheredItem::Kind::kText).text = text;
}

void PageGatherer::ModelDate(double right, double y, const std::string& date) {
  // The painter sets the date in its own font and leaves the page font at
  // its default size.
  fontSize_ = kPageFontSize;
  if (page_ == nullptr) return;
  GatheredItem& item = Add(GatheredItem::Kind::kDate);
  item.right = right;
  item.y = y;
  item.date = date;
}

void PageGatherer::PaintDiagram(const PlacedDiagram& placed, const HeldDrawing& drawing) {
  if (page_ == nullptr) {
    // Only the colour it leaves is of interest.
    IgnoringCanvas nowhere;
    ColourWatch watch(nowhere, colour_);
    drawing.Replay(watch);
    colour_ = watch.colour();
    fontSize_ = kPageFontSize;
    return;
  }
  // The caller may reuse `drawing` after this call, as DiagramHold does when it clears its
  // recording, so the page gets its own copy.
  auto copy = std::make_shared<PageRecording>(folder_, capacity_);
  ColourWatch watch(*copy, colour_);
  if (!drawing.Replay(watch) || !copy->ok()) page_->ok = false;
  // Read before the call below: the order of argument evaluation is unspecified, and the move
  // could empty `copy` first.
  const int64_t records = copy->size();
  AddDiagram(placed, std::move(copy), records, watch.colour());
}

void PageGatherer::AddDiagram(const PlacedDiagram& placed,
                              std::shared_ptr<const HeldDrawing> drawing, int64_t records,
                              const Rgb& colourAfter, uint64_t digest) {
  // Set ahead of the page check, so that a page begun later starts with the right colour.
  colour_ = colourAfter;
  // A diagram's labels leave the page font at its default size.
  fontSize_ = kPageFontSize;
  if (page_ == nullptr) return;
  GatheredItem& item = Add(GatheredItem::Kind::kDiagram);
  item.placed = placed;
  item.drawing = std::move(drawing);
  item.records = records;
  item.digest = digest;
  item.colourAfter = colourAfter;
}

}  // namespace vek
