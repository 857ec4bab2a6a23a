#include "screen/page_image.h"

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

/// Positions closer than this to a whole pixel apart draw alike.
constexpr double kSamePosition = 1e-6;

struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Holds(const PixelBox& o) const {
    return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1;
  }
};

PixelBox PageBox(const PageInView& v) {
  return {static_cast<int>(std::floor(v.left)), static_cast<int>(std::floor(v.top)),
          static_cast<int>(std::ceil(v.left + v.width * v.scale)),
          static_cast<int>(std::ceil(v.top + v.height * v.scale))};
}

PixelBox Intersection(const PixelBox& a, const PixelBox& b) {
  PixelBox box{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
               std::min(a.y1, b.y1)};
  box.x1 = std::max(box.x1, box.x0);
  box.y1 = std::max(box.y1, box.y0);
  return box;
}

/// The part of the page in view.
PixelBox Visible(const PageInView& v) {
  return Intersection(PageBox(v), {0, 0, v.viewWidth, v.viewHeight});
}

/// What is rendered: the page in view and half a view around it, so that
/// a drag pans a long way before the page is rendered again, while a page
/// zoomed far in costs at most four views of memory.
PixelBox RenderedPart(const PageInView& v) {
  const int marginX = v.viewWidth / 2;
  const int marginY = v.viewHeight / 2;
  return Intersection(PageBox(v), {-marginX, -marginY, v.viewWidth + marginX,
                                   v.viewHeight + marginY});
}

}  // namespace

bool PageImage::ShiftFor(const PageInView& view, int& dx, int& dy) const {
  if (!image_ || view.page != rendered_.page || view.document != rendered_.document ||
      view.index != rendered_.index || view.scale != rendered_.scale) {
    return false;
  }
  const double shiftX = view.left - rendered_.left;
  const double shiftY = view.top - rendered_.top;
  dx = static_cast<int>(std::lround(shiftX));
  dy = static_cast<int>(std::lround(shiftY));
  if (std::fabs(shiftX - dx) > kSamePosition || std::fabs(shiftY - dy) > kSamePosition) {
    return false;
  }
  const PixelBox held{imageX_ + dx, imageY_ + dy,
                      imageX_ + dx + cairo_image_surface_get_width(image_.get()),
                      imageY_ + dy + cairo_image_surface_get_height(image_.get())};
  return held.Holds(Visible(view));
}

void PageImage::Render(const PageInView& view) {
  const PixelBox part = RenderedPart(view);
  image_.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, part.x1 - part.x0),
                                          std::max(1, part.y1 - part.y0)));
  imageX_ = part.x0;
  imageY_ = part.y0;
  rendered_ = view;
  ++renders_;
  cairo_t* cr = cairo_create(image_.get());
  cairo_translate(cr, view.left - part.x0, view.top - part.y0);
  cairo_scale(cr, view.scale, view.scale);
  cairo_set_source_surface(cr, view.page, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(image_.get());
}

void PageImage::Paint(cairo_t* cr, const PageInView& view) {
  int dx = 0;
  int dy = 0;
  if (!ShiftFor(view, dx, dy)) {
    Render(view);
    dx = 0;
    dy = 0;
  }
  cairo_set_source_surface(cr, image_.get(), imageX_ + dx, imageY_ + dy);
  cairo_paint(cr);
}

}  // namespace vek
