// A page's painter calls gathered whole, to be painted later, elsewhere or
// more than once: the PNG export hands each gathered page to a worker
// thread, the preview keeps every page of a conversion and paints the one
// shown. A page starts with the state a painter carries from page to page
// (the page font's size, the fill colour), so that it paints alike on its
// own, with a painter that never saw the pages before it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "page/page_canvas.h"
#include "page/page_recording.h"

namespace vek {

/// One page call, or one diagram with its drawing, in page order.
struct GatheredItem {
  enum class Kind { kFont, kText, kDate, kColor, kDiagram };
  Kind kind = Kind::kFont;
  double size = 0, right = 0, y = 0;
  bool bold = false;
  PlacedText text;
  std::string date;
  Rgb color;
  PlacedDiagram placed;
  /// Shared: a later conversion of an unchanged diagram keeps it.
  std::shared_ptr<const HeldDrawing> drawing;
  /// How many records the drawing holds (what painting it costs), and a
  /// digest of them (0: none taken), by which a diagram drawn again alike
  /// is known.
  int64_t records = 0;
  uint64_t digest = 0;
  /// Where the drawing paints, in the diagram's own units (strokes' width
  /// and texts included); `inked` false: not known.
  bool inked = false;
  double inkX0 = 0, inkY0 = 0, inkX1 = 0, inkY1 = 0;
  /// The fill colour a diagram leaves, for a painter that leaves it out.
  Rgb colourAfter;
};

struct GatheredPage {
  std::vector<GatheredItem> items;
  /// False once a drawing could not be kept.
  bool ok = true;
};

/// Paints `page` with `painter` (opened and targeted by the caller); false
/// when a drawing could not be read back.
bool PaintGatheredPage(const GatheredPage& page, PlacedPainter& painter);
/// Paints only the diagrams [first, last) of `page` (counted in page order)
/// and, with `pageTexts`, its page texts; what the rest would leave (the
/// fill colour, the page font) is set as if they had been painted, so that
/// painters of parts of a page each paint their part as the whole page
/// would.
bool PaintGatheredPart(const GatheredPage& page, PlacedPainter& painter, int first, int last,
                       bool pageTexts);
/// The same for the items `wanted` picks (a page text, the date or a
/// diagram; the diagram's index in page order, -1 for the others).
bool PaintGatheredItems(const GatheredPage& page, PlacedPainter& painter,
                        const std::function<bool(const GatheredItem&, int diagram)>& wanted);

/// Gathers the page calls it gets into the page it is given.
class PageGatherer : public IgnoringPainter {
 public:
  /// Copies of drawings keep `capacity` bytes in memory, the rest in a
  /// spill in `spillFolder` ("": /tmp).
  PageGatherer(std::string spillFolder, size_t capacity)
      : folder_(std::move(spillFolder)), capacity_(capacity) {}

  /// Gathers into `page` from here on, which begins with the carried
  /// state; null: the calls are dropped, the state still followed.
  void SetPage(GatheredPage* page);
  const DocumentInfo& info() const { return info_; }
  /// The fill colour the next diagram starts with.
  const Rgb& colour() const { return colour_; }

  void OpenDocument(const DocumentInfo& info) override { info_ = info; }
  void SetPageFont(double size, bool bold) override;
  void PageText(const PlacedText& text) override;
  void ModelDate(double right, double y, const std::string& date) override;
  /// Keeps a copy of `drawing`.
  void PaintDiagram(const PlacedDiagram& placed, const HeldDrawing& drawing) override;
  /// Keeps `drawing` itself (of `records` records), after which the fill
  /// colour is `colourAfter`.
  void AddDiagram(const PlacedDiagram& placed, std::shared_ptr<const HeldDrawing> drawing,
                  int64_t records, const Rgb& colourAfter, uint64_t digest = 0);

 private:
  GatheredItem& Add(GatheredItem::Kind kind);

  std::string folder_;
  size_t capacity_;
  DocumentInfo info_;
  GatheredPage* page_ = nullptr;
  double fontSize_ = kPageFontSize;
  Rgb colour_;
};

}  // namespace vek
