// The page preview: the pages of a converted description as they will
// print, fitted to a view of any size, turned, zoomed and panned, and
// converted again on request. The first errors of the latest conversion
// stand in a banner over the last pages that converted without error.
#pragma once

#include <cairo.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "export/rendered_document.h"
#include "screen/page_image.h"

namespace vek {

/// Converts the description afresh; called at start and on every reload.
using DocumentSource = std::function<RenderedDocument()>;

class PagePreview {
 public:
  explicit PagePreview(DocumentSource source);

  /// Converts again. Without errors the new pages replace the old ones on
  /// the same page (the last, when there are fewer) and zoom; with errors
  /// the old pages stay and the banner shows the errors.
  void Reload();

  /// The view's size in pixels; the fitted scale follows it.
  void Resize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }

  void NextPage();
  void PreviousPage();
  void FirstPage();
  void LastPage();
  /// Page `index` (0-based, kept within the document).
  void GoToPage(int index);
  int page() const { return page_; }  ///< 0-based
  int pageCount() const { return shown_.PageCount(); }

  /// Zooms by `factor` keeping the page point under view pixel (x, y) in place.
  void ZoomAt(double factor, double x, double y);
  void ZoomIn();   ///< at the view's centre
  void ZoomOut();  ///< at the view's centre
  /// The whole page fitted to the view, centred.
  void Fit();
  /// Moves the page by (dx, dy) view pixels, as far as a part of the page
  /// stays in view.
  void Pan(double dx, double dy);
  /// Turns to the page that holds diagram `number`; false when no page of
  /// the shown conversion does.
  bool ShowDiagram(int number);
  /// View pixels per point of the page as drawn now.
  double Scale() const;
  /// Where the page's top left corner stands, in view pixels.
  double PageLeft() const;
  double PageTop() const;

  /// The conversion shown (the last one without errors).
  const RenderedDocument& document() const { return shown_; }
  /// The errors the banner shows (the first few of the latest conversion).
  const std::vector<Diagnostic>& bannerErrors() const { return banner_; }
  /// Every error of the latest conversion.
  const std::vector<Diagnostic>& errors() const { return errors_; }
  /// A message of the preview's own in the banner, below the errors, until
  /// the next one or the next conversion ("" takes it away).
  void SetNotice(std::string text) { notice_ = std::move(text); }
  const std::string& notice() const { return notice_; }
  /// Every file the shown conversion read, for watching.
  const std::vector<std::string>& inputFiles() const { return inputFiles_; }
  /// "crane.vek — page 2 of 3 — 100%" for the description `path`; the
  /// zoom in percent of the page fitted to the view.
  std::string Title(const std::string& path) const;

  /// Draws the view onto an image surface of width() x height(). The page
  /// is rendered only when no image of it at this zoom is kept (pages
  /// turned to again, pans and draws again reuse them); just after a zoom
  /// the page's image at the zoom before stands in for it, scaled, until
  /// Sharpen renders the sharp one.
  void Draw(cairo_surface_t* picture) const;
  /// How many times a page was rendered (the rest of the draws reused one).
  int pageRenders() const { return image_.renders(); }

  /// Renders the page sharp when the last draw showed a stand-in; true
  /// when it did, and the view must be drawn again.
  bool Sharpen();
  /// Whether DoIdleWork has something to do: the pages beside the current
  /// one to be rendered before they are asked for.
  bool HasIdleWork() const;
  /// Renders one of them; the input loop calls it when no input waits.
  void DoIdleWork();

 private:
  /// The area the page is fitted into (the view less margins and hint line).
  double FitScale() const;
  double AreaCentreY() const;
  /// Pans back as far as needed for a part of the page to stay in view.
  void KeepPageInView();
  /// A conversion; `early` gets the page shown, painted while the rest was
  /// converted, when the source converts with a DocumentRenderer.
  RenderedDocument Convert(std::optional<PageImage::Image>& early);
  /// Page `index` as the view would show it now.
  PageInView ViewOf(int index) const;

  DocumentSource source_;
  RenderedDocument shown_;
  std::vector<Diagnostic> banner_;
  std::vector<Diagnostic> errors_;
  std::string notice_;
  std::vector<std::string> inputFiles_;
  mutable PageImage image_;
  /// A zoom since the last draw: an image at the zoom before may stand in.
  mutable bool zoomed_ = false;
  /// The idle work done since the last draw: 0 none, 1 the next page,
  /// 2 the page before as well.
  mutable int idleStep_ = 0;
  int width_ = 1;
  int height_ = 1;
  int page_ = 0;
  double zoom_ = 1;  // relative to the fitted scale
  double panX_ = 0;  // page centre from the area's centre, view pixels
  double panY_ = 0;
};

}  // namespace vek
