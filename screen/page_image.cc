#include "screen/page_image.h"

#include <algorithm>
#include <cmath>

namespace vek {

namespace {

/// Positions closer than this to a whole pixel apart draw alike.
constexpr double kSamePosition = 1e-6;

struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  bool Holds(const PixelBox& o) const {
    return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1;
  }
};

// Rounds outwards, so that pixels the page covers only in part belong to the box: left 10.4, width
// 100 and scale 1.5 give x from 10 to 161, the end exclusive.
PixelBox PageBox(const PageInView& v) {
  return {static_cast<int>(std::floor(v.left)), static_cast<int>(std::floor(v.top)),
          static_cast<int>(std::ceil(v.left + v.width * v.scale)),
          static_cast<int>(std::ceil(v.top + v.height * v.scale))};
}

PixelBox Intersection(const PixelBox& a, const PixelBox& b) {
  PixelBox box{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
               std::min(a.y1, b.y1)};
  // Boxes that do not meet would get a negative size: 0..10 and 20..30 give x0 = 20 and x1 = 10,
  // raised here to 20.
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

// The serial is compared beside the pointer because PagePreview passes the address of one member,
// which stays the same across conversions.
bool SamePage(const PageInView& a, const PageInView& b) {
  return a.document == b.document && a.serial == b.serial && a.index == b.index;
}

}  // namespace

bool PageImage::ShiftFor(const Image& image, const PageInView& view, int& dx, int& dy) {
  const PageInView& rendered = image.rendered;
  if (!SamePage(view, rendered) || view.scale != rendered.scale) return false;
  const double shiftX = view.left - rendered.left;
  const double shiftY = view.top - rendered.top;
  dx = static_cast<int>(std::lround(shiftX));
  dy = static_cast<int>(std::lround(shiftY));
  // A shift of 20.25 pixels rounds to 20 and is refused, since the page would lie differently on
  // the pixel grid. dx and dy are already written by then, so they count only when the result is
  // true.
  if (std::fabs(shiftX - dx) > kSamePosition || std::fabs(shiftY - dy) > kSamePosition) {
    return false;
  }
  const PixelBox held{image.x + dx, image.y + dy,
                      image.x + dx + cairo_image_surface_get_width(image.pixels.get()),
                      image.y + dy + cairo_image_surface_get_height(image.pixels.get())};
  // A page wholly out of view is drawn again where it was rendered only.
  const PixelBox visible = Visible(view);
  if (visible.Empty()) return dx == 0 && dy == 0;
  return held.Holds(visible);
}

PageImage::Image* PageImage::Find(const PageInView& view, int& dx, int& dy) {
  for (auto it = images_.begin(); it != images_.end(); ++it) {
    if (ShiftFor(*it, view, dx, dy)) {
      images_.splice(images_.begin(), images_, it);
      return &images_.front();
    }
  }
  return nullptr;
}

PageImage::Image PageImage::Blank(const PageInView& view) {
  const PixelBox part = RenderedPart(view);
  Image image;
  // A page out of view leaves an empty part; the surface still gets one pixel by one to draw on.
  image.pixels.reset(cairo_image_surface_create(
      CAIRO_FORMAT_ARGB32, std::max(1, part.x1 - part.x0), std::max(1, part.y1 - part.y0)));
  image.x = part.x0;
  image.y = part.y0;
  image.rendered = view;
  image.bytes = static_cast<size_t>(cairo_image_surface_get_stride(image.pixels.get())) *
                static_cast<size_t>(cairo_image_surface_get_height(image.pixels.get()));
  return image;
}

cairo_t* PageImage::Start(Image& image) {
  cairo_t* cr = cairo_create(image.pixels.get());
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  const PageInView& view = image.rendered;
  // The translation comes before the scaling and so counts in pixels: a page point p lands at left
  // - x + p * scale. With left 10.4 and x 10 the page starts 0.4 pixels into the image.
  cairo_translate(cr, view.left - image.x, view.top - image.y);
  cairo_scale(cr, view.scale, view.scale);
  return cr;
}

void PageImage::Finish(Image& image, cairo_t* cr) {
  cairo_destroy(cr);
  cairo_surface_flush(image.pixels.get());
}

// StartRepaint copies the old pixels without a shift, so size, corner, scale and position must
// match exactly, not just within kSamePosition.
bool PageImage::SameFrame(const Image& a, const Image& b) {
  return a.x == b.x && a.y == b.y &&
         cairo_image_surface_get_width(a.pixels.get()) ==
             cairo_image_surface_get_width(b.pixels.get()) &&
         cairo_image_surface_get_height(a.pixels.get()) ==
             cairo_image_surface_get_height(b.pixels.get()) &&
         a.rendered.scale == b.rendered.scale && a.rendered.left == b.rendered.left &&
         a.rendered.top == b.rendered.top;
}

cairo_t* PageImage::StartRepaint(Image& image, const Image& before, const PageArea& area) {
  cairo_t* cr = cairo_create(image.pixels.get());
  cairo_set_source_surface(cr, before.pixels.get(), 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  const PageInView& view = image.rendered;
  // Whole pixels, so that no pixel mixes the old picture and the new.
  const double originX = view.left - image.x;
  const double originY = view.top - image.y;
  const double x0 = std::floor(originX + area.x0 * view.scale);
  const double y0 = std::floor(originY + area.y0 * view.scale);
  const double x1 = std::ceil(originX + area.x1 * view.scale);
  const double y1 = std::ceil(originY + area.y1 * view.scale);
  cairo_rectangle(cr, x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0));
  // Set while the context still counts in pixels. It confines both the paper and what the caller
  // paints later, so the copied pixels outside the area survive.
  cairo_clip(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_translate(cr, originX, originY);
  cairo_scale(cr, view.scale, view.scale);
  return cr;
}

// Unlike Find, accepts no shift and leaves the order alone. The pointer holds until the image is
// removed from the list.
const PageImage::Image* PageImage::Peek(const PageInView& view) const {
  int dx = 0;
  int dy = 0;
  for (const Image& image : images_) {
    if (ShiftFor(image, view, dx, dy) && dx == 0 && dy == 0) return &image;
  }
  return nullptr;
}

PageImage::Image& PageImage::Render(const PageInView& view) {
  ++renders_;
  images_.push_front(RenderWith(view, [&view](cairo_t* cr) {
    view.document->PaintPage(view.index, cr, kPaintThreads);
  }));
  Trim();
  return images_.front();
}

void PageImage::Adopt(Image image, const PageInView& view) {
  ++renders_;
  // The image may have been rendered for the view before a reload. With the new serial SamePage
  // can match it, and Trim drops the images of older serials.
  image.rendered = view;
  images_.push_front(std::move(image));
  Trim();
}

void PageImage::Trim() {
  size_t bytes = 0;
  for (auto it = images_.begin(); it != images_.end();) {
    bytes += it->bytes;
    // Images of an earlier conversion are never shown again.
    const bool stale = it->rendered.serial != images_.front().rendered.serial;
    // An image that would pass the bound is taken out of the sum again, so a smaller one behind it
    // may stay: of 50, 40, 30 and 5 MiB under the 96 MiB bound, only the 30 goes.
    if (it != images_.begin() && (bytes > kMemoryBound || stale)) {
      bytes -= it->bytes;
      it = images_.erase(it);
    } else {
      ++it;
    }
  }
}

bool PageImage::Prepare(const PageInView& view) {
  int dx = 0;
  int dy = 0;
  for (const Image& image : images_) {
    if (ShiftFor(image, view, dx, dy)) return false;
  }
  // Behind the images shown lately: a page prepared and not yet shown
  // is the first to go.
  Render(view);
  images_.splice(images_.end(), images_, images_.begin());
  Trim();
  return true;
}

void PageImage::Paint(cairo_t* cr, const PageInView& view, bool standIn) {
  int dx = 0;
  int dy = 0;
  pending_ = false;
  if (Image* image = Find(view, dx, dy)) {
    cairo_set_source_surface(cr, image->pixels.get(), image->x + dx, image->y + dy);
    cairo_paint(cr);
    return;
  }
  if (standIn) {
    for (auto it = images_.begin(); it != images_.end(); ++it) {
      if (!SamePage(it->rendered, view)) continue;
      // The image at its scale, scaled to the view's: at once, if blurred.
      const double factor = view.scale / it->rendered.scale;
      cairo_save(cr);
      cairo_translate(cr, view.left, view.top);
      cairo_scale(cr, factor, factor);
      cairo_translate(cr, -it->rendered.left, -it->rendered.top);
      cairo_set_source_surface(cr, it->pixels.get(), it->x, it->y);
      cairo_paint(cr);
      cairo_restore(cr);
      pending_ = true;
      return;
    }
  }
  Image& image = Render(view);
  cairo_set_source_surface(cr, image.pixels.get(), image.x, image.y);
  cairo_paint(cr);
}

}  // namespace vek
