#include "screen/page_preview.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "screen/preview_banner.h"

namespace vek {

namespace {

/// Pixels of the page a pan leaves in view at least (the whole page when
/// it is smaller).
constexpr double kPageKeptInView = 48;
/// How many errors the banner shows.
constexpr size_t kBannerErrors = 3;
constexpr double kZoomStep = 1.25;
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 64;
// Short enough for the 640-pixel window.
constexpr const char* kHint =
    "Space/Bksp page  Home End  + - 0 zoom  wheel, drag  D diagram  E edit  P steps  H help  Q quit";

// The part of [start, start + length] that must stay within [0, view].
double KeptWithin(double start, double length, double view) {
  // A page 400 long in a view of 1000 may start from -352 to 952; one of 30 is kept whole, from 0
  // to 970.
  const double keep = std::min(length, kPageKeptInView);
  return std::clamp(start, keep - length, view - keep);
}

}  // namespace

PagePreview::PagePreview(DocumentSource source) : source_(std::move(source)) {}

// The conversion, and the page shown painted on a thread of its own as
// soon as the conversion has completed it, while the rest is converted.
RenderedDocument PagePreview::Convert(std::optional<PageImage::Image>& early) {
  const RendererSource* renderer = source_.target<RendererSource>();
  if (renderer == nullptr || pageCount() == 0) return source_();
  const PageInView wanted = ViewOf(page_);
  // The page as shown now, which a save changes in a diagram or two: only
  // they are painted again.
  const PageImage::Image* before = image_.Peek(wanted);
  const GatheredDocument* shown = shown_.gathered();
  const GatheredPage* beforePage =
      shown != nullptr && page_ < static_cast<int>(shown->pages.size())
          ? &shown->pages[static_cast<size_t>(page_)]
          : nullptr;
  const int paperSize = shown != nullptr ? shown->info.paperSize : -1;
  // Joined on every way out, a throw from the conversion included.
  struct Painter {
    // The thread writes early and reads the old image and page, so it must end before Reload goes
    // on to replace them. Destroying a std::thread that is still joinable would also end the
    // program.
    std::thread thread;
    ~Painter() {
      if (thread.joinable()) thread.join();
    }
  } painter;
  RenderedDocument fresh = renderer->renderer->Render(
      page_, [&](std::shared_ptr<const GatheredDocument> document, const GatheredPage& page) {
        // The thread holds document by value, which keeps info alive while it paints; the
        // conversion goes on meanwhile.
        painter.thread = std::thread([&early, document, &page, wanted, before, beforePage,
                                      paperSize] {
          const DocumentInfo& info = document->info;
          PageArea area;
          if (before != nullptr && beforePage != nullptr && paperSize == info.paperSize &&
              ChangedArea(info, *beforePage, page, area)) {
            early = PageImage::RepaintWith(*before, wanted, area, [&](cairo_t* cr) {
              PaintGatheredArea(info, page, cr, area, PageImage::kPaintThreads);
            });
            return;
          }
          early = PageImage::RenderWith(wanted, [&](cairo_t* cr) {
            PaintGathered(info, page, cr, PageImage::kPaintThreads);
          });
        });
      });
  if (painter.thread.joinable()) painter.thread.join();
  return fresh;
}

void PagePreview::Reload() {
  std::optional<PageImage::Image> early;
  RenderedDocument fresh = Convert(early);
  notice_.clear();
  banner_.clear();
  errors_.clear();
  // Five errors leave five in errors_ and the first three in the banner; warnings reach neither.
  for (const Diagnostic& d : fresh.diagnostics) {
    if (!d.warning) errors_.push_back(d);
    if (!d.warning && banner_.size() < kBannerErrors) banner_.push_back(d);
  }
  const bool failed = !banner_.empty() || fresh.exitStatus != 0;
  if (failed && fresh.exitStatus != 0 && banner_.empty()) {
    banner_.push_back({fresh.inputFiles.empty() ? "" : fresh.inputFiles.front(), 0, 0,
                       "conversion ended with status " + std::to_string(fresh.exitStatus),
                       false});
  }
  // Files that failed to convert are watched too: their fix must be seen.
  inputFiles_ = fresh.inputFiles;
  // A failed conversion leaves the old pages on screen under the banner and drops early. With no
  // pages shown yet, even a failed document is taken.
  if (failed && shown_.PageCount() > 0) return;
  const PageInView before = ViewOf(page_);
  shown_ = std::move(fresh);
  idleStep_ = 0;
  page_ = std::clamp(page_, 0, std::max(0, pageCount() - 1));
  const PageInView now = ViewOf(page_);
  // early was painted for the old geometry. If page_ was 4 and three pages remain, it is now 2,
  // and a changed paper size can move or scale the page: in both cases the image is not used.
  if (early && now.index == before.index && now.scale == before.scale &&
      now.left == before.left && now.top == before.top) {
    image_.Adopt(std::move(*early), now);
  }
}

void PagePreview::Resize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

void PagePreview::NextPage() { page_ = std::min(page_ + 1, std::max(0, pageCount() - 1)); }
void PagePreview::PreviousPage() { page_ = std::max(page_ - 1, 0); }
void PagePreview::FirstPage() { page_ = 0; }
void PagePreview::LastPage() { page_ = std::max(0, pageCount() - 1); }
void PagePreview::GoToPage(int index) { page_ = std::clamp(index, 0, std::max(0, pageCount() - 1)); }

double PagePreview::FitScale() const {
  if (shown_.pageWidth <= 0 || shown_.pageHeight <= 0) return 1;
  // At least one pixel, so that a tiny window still gives a positive scale, by which ZoomAt
  // divides. A page of 600 by 800 in an area of 900 by 1000 gets min(1.5, 1.25) = 1.25.
  const double areaWidth = std::max(1.0, width_ - 2 * kPreviewMargin);
  const double areaHeight = std::max(1.0, height_ - 2 * kPreviewMargin - kHintHeight);
  return std::min(areaWidth / shown_.pageWidth, areaHeight / shown_.pageHeight);
}

double PagePreview::AreaCentreY() const { return (height_ - kHintHeight) / 2; }

double PagePreview::Scale() const { return FitScale() * zoom_; }

double PagePreview::PageLeft() const {
  return width_ / 2.0 + panX_ - shown_.pageWidth * Scale() / 2;
}

double PagePreview::PageTop() const {
  return AreaCentreY() + panY_ - shown_.pageHeight * Scale() / 2;
}

void PagePreview::ZoomAt(double factor, double x, double y) {
  const double scale = Scale();
  // The page point under x, taken before zoom_ changes because PageLeft depends on it.
  const double u = (x - PageLeft()) / scale;
  const double v = (y - PageTop()) / scale;
  zoom_ = std::clamp(zoom_ * factor, kMinZoom, kMaxZoom);
  zoomed_ = true;
  const double newScale = Scale();
  // Solves PageLeft for the pan that puts the same page point under x again. With width 1000, page
  // 600, scale 1, no pan and x 300, u is 100; at scale 1.25 the pan is 300 - 125 - 500 + 375 = 50,
  // and PageLeft becomes 175.
  panX_ = x - u * newScale - width_ / 2.0 + shown_.pageWidth * newScale / 2;
  panY_ = y - v * newScale - AreaCentreY() + shown_.pageHeight * newScale / 2;
  KeepPageInView();
}

void PagePreview::ZoomIn() { ZoomAt(kZoomStep, width_ / 2.0, AreaCentreY()); }
void PagePreview::ZoomOut() { ZoomAt(1 / kZoomStep, width_ / 2.0, AreaCentreY()); }

void PagePreview::Fit() {
  zoomed_ = zoomed_ || zoom_ != 1;
  zoom_ = 1;
  panX_ = 0;
  panY_ = 0;
}

void PagePreview::Pan(double dx, double dy) {
  panX_ += dx;
  panY_ += dy;
  KeepPageInView();
}

void PagePreview::KeepPageInView() {
  const double w = shown_.pageWidth * Scale();
  const double h = shown_.pageHeight * Scale();
  if (w <= 0 || h <= 0) return;
  // The pan moves the page one for one, so the correction is the distance to the kept range: a
  // page 400 wide at 980 in a window of 1000 goes back 28, to 952.
  panX_ += KeptWithin(PageLeft(), w, width_) - PageLeft();
  panY_ += KeptWithin(PageTop(), h, height_ - kHintHeight) - PageTop();
}

bool PagePreview::ShowDiagram(int number) {
  for (const DiagramOnPage& diagram : shown_.diagrams) {
    if (diagram.number == number) {
      page_ = std::min(diagram.page, std::max(0, pageCount() - 1));
      return true;
    }
  }
  return false;
}

// Pages share size, zoom and pan, so a neighbour is prepared just where it will be shown if none
// of these change.
PageInView PagePreview::ViewOf(int index) const {
  PageInView view;
  view.document = &shown_;
  view.serial = shown_.serial();
  view.index = index;
  view.scale = Scale();
  view.left = PageLeft();
  view.top = PageTop();
  view.width = shown_.pageWidth;
  view.height = shown_.pageHeight;
  view.viewWidth = width_;
  view.viewHeight = height_;
  return view;
}

bool PagePreview::Sharpen() {
  if (!image_.pending() || pageCount() == 0) return false;
  image_.Prepare(ViewOf(page_));
  return true;
}

bool PagePreview::HasIdleWork() const { return pageCount() > 1 && idleStep_ < 2; }

void PagePreview::DoIdleWork() {
  if (!HasIdleWork()) return;
  // The next page first: a reader turns forward more often than back.
  const int neighbour = idleStep_++ == 0 ? page_ + 1 : page_ - 1;
  if (neighbour >= 0 && neighbour < pageCount()) image_.Prepare(ViewOf(neighbour));
}

std::string PagePreview::Title(const std::string& path) const {
  const std::string name = std::filesystem::path(path).filename().string();
  if (pageCount() == 0) return name + " \u2014 no pages";
  // With page_ 2 of 12 and zoom_ 1.25 this reads page 3 of 12 and 125%, relative to the fitted
  // size.
  return name + " \u2014 page " + std::to_string(page_ + 1) + " of " +
         std::to_string(pageCount()) + " \u2014 " + std::to_string(std::lround(zoom_ * 100)) + "%";
}

void PagePreview::Draw(cairo_surface_t* picture) const {
  cairo_t* cr = cairo_create(picture);
  // A background unlike paper, so that the page's edge shows.
  cairo_set_source_rgb(cr, 0.38, 0.40, 0.43);
  cairo_paint(cr);

  if (pageCount() > 0) {
    const double scale = Scale();
    const double left = PageLeft();
    const double top = PageTop();
    const double w = shown_.pageWidth * scale;
    const double h = shown_.pageHeight * scale;
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_rectangle(cr, left + 3, top + 3, w, h);
    cairo_fill(cr);
    cairo_rectangle(cr, left, top, w, h);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    cairo_clip(cr);
    image_.Paint(cr, ViewOf(page_), zoomed_);
    zoomed_ = false;
    idleStep_ = 0;
    cairo_reset_clip(cr);
  }

  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  std::vector<BannerLine> banner;
  for (const Diagnostic& error : banner_) banner.push_back({ErrorText(error), true});
  if (!notice_.empty()) banner.push_back({notice_, false});
  DrawBanner(cr, width_, banner);
  DrawHintLine(cr, width_, height_, kHint);
  cairo_destroy(cr);
  cairo_surface_flush(picture);
}

}  // namespace vek
