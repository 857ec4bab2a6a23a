// A converted description as pages ready to be painted at any scale, in
// PostScript points (1/72 inch, origin top left, y down): the page preview
// of the viewer paints these. A conversion keeps each page's calls and each
// diagram's drawing (page/page_gathering.h) and paints a page only when it
// is asked for, with the painter of the PNG and PDF exports.
//
// DocumentRenderer converts the same description again and again, as the
// preview does at every save: the diagrams that stand wholly before the
// first changed line of the description (its included files unchanged)
// are not recorded again, the earlier conversion's drawings are kept.
#pragma once

#include <cairo.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "export/cairo_painter.h"
#include "export/diagram_boxes.h"
#include "export/page_painting.h"
#include "page/diagnostic.h"
#include "page/page_gathering.h"

namespace vek {

/// Records page `index` (0-based) of a document in points.
using PageRecorder = std::function<SurfacePtr(int index)>;

/// The pages of a conversion as gathered, shared by the documents and
/// painters that show them.
struct GatheredDocument {
  DocumentInfo info;
  std::deque<GatheredPage> pages;
};

/// Pages of one conversion, all of one paper size.
struct RenderedDocument {
  double pageWidth = 0;   ///< points
  double pageHeight = 0;  ///< points
  std::vector<Diagnostic> diagnostics;  ///< in the order they were reported
  std::vector<std::string> inputFiles;  ///< the description and every file it included
  int exitStatus = 0;                   ///< the status vektops would end with
  /// Every diagram in document order, with its page, N line and boxes.
  std::vector<DiagramOnPage> diagrams;

  /// `count` pages, each recorded by `record` when it is first asked for.
  void SetPages(int count, PageRecorder record);
  /// Appends a page recorded already.
  void AddPage(SurfacePtr page);
  /// The gathered pages of a conversion, painted when asked.
  void SetGathered(std::shared_ptr<const GatheredDocument> gathered);
  int PageCount() const { return static_cast<int>(pages_.size()); }
  /// Page `index` (0 to PageCount() - 1) as a recording surface, recorded
  /// on the first ask; the document keeps it and owns it.
  cairo_surface_t* Page(int index) const;
  /// Paints page `index` onto `cr`, whose user space is in points; on an
  /// image surface, with up to `threads` threads, each painting some of
  /// the page's diagrams. Safe on any thread for gathered pages, which are
  /// never changed.
  void PaintPage(int index, cairo_t* cr, int threads = 1) const;
  /// The gathered pages; null for pages recorded already.
  const GatheredDocument* gathered() const { return gathered_.get(); }
  /// Changes with every conversion: pages of two documents with the same
  /// serial are the same.
  uint64_t serial() const { return serial_; }

 private:
  friend class DocumentRenderer;
  PageRecorder record_;
  mutable std::vector<SurfacePtr> pages_;  ///< null until recorded
  std::shared_ptr<const GatheredDocument> gathered_;
  uint64_t serial_ = 0;
};

/// Converts one description with the same switches again and again,
/// keeping what the next conversion can use of the last complete one.
class DocumentRenderer {
 public:
  /// `switches` as vektops takes them (for instance "-lang=D", "-A5").
  DocumentRenderer(std::string path, std::vector<std::string> switches);
  ~DocumentRenderer();
  DocumentRenderer(const DocumentRenderer&) = delete;
  DocumentRenderer& operator=(const DocumentRenderer&) = delete;

  /// Called on the converting thread as soon as page `index` (0-based) of
  /// a conversion is complete, with the page, which stays as it is, and the
  /// document it belongs to, which a holder of it keeps (while the rest is
  /// converted, only the page may be read of it, and its info).
  using PageDone = std::function<void(std::shared_ptr<const GatheredDocument> document,
                                      const GatheredPage& page)>;

  /// Converts the description as it is now; see RenderDocument.
  RenderedDocument Render();
  /// The same, calling `done` once page `index` is complete (or not at
  /// all, when the conversion has no such page): the page shown can be
  /// painted while the rest is converted.
  RenderedDocument Render(int index, const PageDone& done);
  /// How many diagrams the last Render kept from the one before.
  int keptDiagrams() const { return kept_; }

 private:
  struct Previous;
  std::string path_;
  std::vector<std::string> switches_;
  std::unique_ptr<Previous> previous_;
  int kept_ = 0;
  /// The widths the captions are drawn with, loaded at the first conversion.
  std::unique_ptr<FontWidths> widths_;
};

/// A document source that converts with one renderer again and again; the
/// preview finds the renderer in it (std::function::target) to paint the
/// page shown while the conversion goes on.
struct RendererSource {
  std::shared_ptr<DocumentRenderer> renderer;
  RenderedDocument operator()() const { return renderer->Render(); }
};

/// Converts the description at `path` with vektops switches (for instance
/// "-lang=D", "-A5", "-color=1") into pages, writing no file and nothing to
/// the console. A description that cannot be read gives no pages, a
/// diagnostic and a non-zero status; it never throws for a user's error.
RenderedDocument RenderDocument(const std::string& path, const std::vector<std::string>& switches);

}  // namespace vek
