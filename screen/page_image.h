// The current page rendered once at the current scale and kept as an
// image, so that panning and a re-exposed window move or copy pixels
// instead of replaying the page's drawing. It is rendered again only when
// the document, the page, the scale or the sub-pixel position changes, or
// when the part of the page in view leaves the part it holds.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "export/rendered_document.h"

namespace vek {

/// One page as the view shows it now, in view pixels.
struct PageInView {
  cairo_surface_t* page = nullptr;  ///< the page's recording, in points
  uint64_t document = 0;            ///< changes with every new conversion
  int index = 0;
  double scale = 1;                 ///< view pixels per point
  double left = 0, top = 0;         ///< the page's top left corner
  double width = 0, height = 0;     ///< the page's size in points
  int viewWidth = 1, viewHeight = 1;
};

class PageImage {
 public:
  /// Paints the page onto `cr` (device space, clipped to the page by the
  /// caller), rendering it first when the image does not hold it.
  void Paint(cairo_t* cr, const PageInView& view);
  /// How many times the page was rendered since the start.
  int renders() const { return renders_; }

 private:
  /// The whole-pixel shift from where the image was rendered; false when
  /// the page cannot be shown by moving the image.
  bool ShiftFor(const PageInView& view, int& dx, int& dy) const;
  void Render(const PageInView& view);

  SurfacePtr image_;
  PageInView rendered_;
  int imageX_ = 0, imageY_ = 0;  ///< the image's corner in the view, when rendered
  int renders_ = 0;
};

}  // namespace vek
