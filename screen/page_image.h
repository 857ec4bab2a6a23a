// The pages of the view rendered at the current scale and kept as images,
// so that panning, a re-exposed window and a page turned to again move or
// copy pixels instead of painting the page's drawing. A few images are
// kept, the least recently shown given up first, within a bound of bytes,
// whatever the book. A page is rendered again only when the document or
// the scale changes, or when the part in view leaves the part its image
// holds; meanwhile an image of the page at another scale stands in for it,
// scaled, until the sharp one is rendered (RenderPending).
#pragma once

#include <cairo.h>

#include <cstdint>
#include <list>

#include "export/rendered_document.h"

namespace vek {

/// One page as the view shows it now, in view pixels.
struct PageInView {
  const RenderedDocument* document = nullptr;
  uint64_t serial = 0;              ///< the document's; changes with every conversion
  int index = 0;
  double scale = 1;                 ///< view pixels per point
  double left = 0, top = 0;         ///< the page's top left corner
  double width = 0, height = 0;     ///< the page's size in points
  int viewWidth = 1, viewHeight = 1;
};

class PageImage {
 public:
  /// The part of a page that a view shows, rendered.
  struct Image {
    SurfacePtr pixels;
    PageInView rendered;
    int x = 0, y = 0;  ///< the image's corner in the view, when rendered
    size_t bytes = 0;
  };
  /// Renders the part of the page `view` shows (and some around it) with
  /// `paint`, which paints the page in points; any thread may call it.
  template <typename Paint>
  static Image RenderWith(const PageInView& view, Paint&& paint) {
    Image image = Blank(view);
    cairo_t* cr = Start(image);
    paint(cr);
    Finish(image, cr);
    return image;
  }
  /// `before` with the page's area `area` (in points) rendered again with
  /// `paint`, which paints what reaches into it; any thread may call it.
  /// Without a `before` of the same size and place, the whole page is
  /// rendered.
  template <typename Paint>
  static Image RepaintWith(const Image& before, const PageInView& view, const PageArea& area,
                           Paint&& paint) {
    Image image = Blank(view);
    if (!SameFrame(before, image)) return RenderWith(view, paint);
    cairo_t* cr = StartRepaint(image, before, area);
    paint(cr);
    Finish(image, cr);
    return image;
  }
  /// Keeps `image`, rendered elsewhere, as the image of `view`.
  void Adopt(Image image, const PageInView& view);
  /// The image that shows `view` as it is, if one is kept.
  const Image* Peek(const PageInView& view) const;

  /// Threads that paint one page, each some of its diagrams.
  static constexpr int kPaintThreads = 4;
  /// Bytes of images kept at most (the one shown is kept in any case).
  static constexpr size_t kMemoryBound = 96u << 20;

  /// Paints the page onto `cr` (device space, clipped to the page by the
  /// caller). Renders it first when no image holds it, unless `standIn`
  /// allows an image of the page at another scale to be shown scaled.
  void Paint(cairo_t* cr, const PageInView& view, bool standIn = false);
  /// Whether the last Paint showed a stand-in.
  bool pending() const { return pending_; }
  /// Renders `view` unless an image holds it already; true when it
  /// rendered.
  bool Prepare(const PageInView& view);
  /// How many times a page was rendered since the start.
  int renders() const { return renders_; }

 private:
  static Image Blank(const PageInView& view);
  /// A context on `image` in the page's points, its paper painted.
  static cairo_t* Start(Image& image);
  static void Finish(Image& image, cairo_t* cr);
  static bool SameFrame(const Image& a, const Image& b);
  /// A context on `image` holding `before`'s pixels, clipped to the whole
  /// pixels of `area` and there painted with paper, in the page's points.
  static cairo_t* StartRepaint(Image& image, const Image& before, const PageArea& area);
  /// The whole-pixel shift from where `image` was rendered; false when it
  /// cannot show the page by moving.
  static bool ShiftFor(const Image& image, const PageInView& view, int& dx, int& dy);
  /// The image that shows `view` by a shift, moved to the front; or null.
  Image* Find(const PageInView& view, int& dx, int& dy);
  Image& Render(const PageInView& view);
  void Trim();

  std::list<Image> images_;  ///< most recently shown first
  bool pending_ = false;
  int renders_ = 0;
};

}  // namespace vek
