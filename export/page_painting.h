// Painting a gathered page (page/page_gathering.h) with the cairo painter
// onto a cairo context in points: whole, on several threads each painting
// some of its diagrams in a layer of their own, or only the area in which a
// later version of the page differs from an earlier one, so that a save
// that changes a diagram or two paints only them again.
#pragma once

#include <cairo.h>

#include "page/page_gathering.h"

namespace vek {

/// A rectangle of the page, in points.
struct PageArea {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  bool Meets(const PageArea& o) const {
    return !Empty() && !o.Empty() && o.x0 < x1 && x0 < o.x1 && o.y0 < y1 && y0 < o.y1;
  }
  void Add(const PageArea& o);
};

/// Where `now` differs from `before`, two versions of a page of a
/// document with `info`: the areas of the diagrams drawn otherwise, placed
/// otherwise or starting with another fill colour, before and now (empty:
/// none). False when the two differ otherwise (a page text, the number of
/// diagrams): then the whole page is to be painted.
bool ChangedArea(const DocumentInfo& info, const GatheredPage& before, const GatheredPage& now,
                 PageArea& area);
/// Paints onto `cr` what of `page` reaches into `area` (a page text, the
/// date, a diagram with its labels), for a caller that has cleared the
/// area and clipped `cr` to it: the area then shows what painting the
/// whole page would.
/// Paints with up to `threads` painters, as PaintGathered does.
void PaintGatheredArea(const DocumentInfo& info, const GatheredPage& page, cairo_t* cr,
                       const PageArea& area, int threads);

/// Paints `page` of a document with `info` onto `cr`: with one painter, or
/// on an image surface with up to `threads` painters on threads of their
/// own, each a run of the page's diagrams of about equal size in a layer,
/// the layers then laid over `cr` in page order.
void PaintGathered(const DocumentInfo& info, const GatheredPage& page, cairo_t* cr,
                   int threads);

}  // namespace vek
