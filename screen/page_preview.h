// The page preview: the pages of a converted description as they will
// print, fitted to a view of any size, turned, zoomed and panned, and
// converted again on request. The first errors of the latest conversion
// stand in a banner over the last pages that converted without error.
#pragma once

#include <cairo.h>

#include <functional>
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
  /// is rendered only when the document, page, zoom or view size changed
  /// since the last draw; panning and drawing again reuse its image.
  void Draw(cairo_surface_t* picture) const;
  /// How many times the page was rendered (the rest of the draws reused it).
  int pageRenders() const { return image_.renders(); }

 private:
  /// The area the page is fitted into (the view less margins and hint line).
  double FitScale() const;
  double AreaCentreY() const;
  /// Pans back as far as needed for a part of the page to stay in view.
  void KeepPageInView();

  DocumentSource source_;
  RenderedDocument shown_;
  std::vector<Diagnostic> banner_;
  std::vector<Diagnostic> errors_;
  std::string notice_;
  std::vector<std::string> inputFiles_;
  /// Counts the conversions shown, so that a new one is rendered anew.
  uint64_t document_ = 0;
  mutable PageImage image_;
  int width_ = 1;
  int height_ = 1;
  int page_ = 0;
  double zoom_ = 1;  // relative to the fitted scale
  double panX_ = 0;  // page centre from the area's centre, view pixels
  double panY_ = 0;
};

}  // namespace vek
