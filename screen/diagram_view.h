// The page preview's diagram view: one diagram of the converted document
// alone, with its number and caption lines, fitted to the window and drawn
// from the same cairo recording of its page that the preview and the export
// draw; stepped diagram by diagram.
#pragma once

#include <cairo.h>

#include <string>

#include "export/rendered_document.h"

namespace vek {

class DiagramView {
 public:
  /// Shows diagram `index` of the document (an index of its diagrams).
  void Open(int index) { index_ = index; }
  void Close() { index_ = -1; }
  bool active() const { return index_ >= 0; }
  int diagram() const { return index_; }

  /// Steps within the document's `count` diagrams; false when the view
  /// stays where it was.
  bool Next(int count);
  bool Previous();
  bool First();
  bool Last(int count);
  /// Keeps the view within a new conversion of `count` diagrams (closed
  /// when it has none).
  void Keep(int count);

  /// Draws the diagram onto an image surface of `width` x `height`.
  void Draw(cairo_surface_t* picture, const RenderedDocument& document, int width,
            int height) const;
  /// "crane.vek — diagram 12 (12 of 40)" for the description `path`.
  std::string Title(const std::string& path, const RenderedDocument& document) const;
  /// The page point (in points) under view pixel (x, y) as last fitted to
  /// `width` x `height`; false when the pixel is outside the diagram.
  bool PagePoint(const RenderedDocument& document, int width, int height, double x, double y,
                 double& u, double& v) const;

 private:
  /// The shown diagram's box with its margin, and the scale and corner
  /// at which it stands in a view of `width` x `height`.
  struct Fit {
    PageBox box;
    double scale = 1, left = 0, top = 0;
  };
  Fit FitTo(const RenderedDocument& document, int width, int height) const;

  int index_ = -1;
};

}  // namespace vek
