// The page recording: a diagram's drawing calls kept as compact typed
// records until the diagram is placed, then replayed into a canvas as often
// as asked. The records wait in a bounded buffer; every further full buffer
// goes to a spill (page/line_spill.h), so that memory stays the same for a
// diagram of any size.
//
// DiagramHold puts a recording in front of a back end that draws in place
// (PlacedPainter): page calls pass straight on, a diagram's drawing waits in
// the recording, and at its close the back end paints it whole.
#pragma once

#include <cstdint>
#include <string>

#include "page/line_spill.h"
#include "page/page_canvas.h"

namespace vek {

class PageRecording : public IgnoringCanvas, public HeldDrawing {
 public:
  /// Bytes of records held in memory before they go to the spill.
  static constexpr size_t kDefaultCapacity = 256 * 1024;

  /// The spill is made in `spillFolder` ("": /tmp) when first needed.
  explicit PageRecording(std::string spillFolder = "", size_t capacity = kDefaultCapacity)
      : folder_(std::move(spillFolder)), capacity_(capacity) {}

  // The drawing calls, recorded.
  void SetLineWidth(double width) override;
  void SetFillColor(const Rgb& color) override;
  void Line(Point from, Point to, LineKind kind, const DashPattern& dashes) override;
  void Curve(const Point (&points)[4], LineKind kind, const DashPattern& dashes) override;
  void Path(const PagePath& path, LineKind kind) override;
  void DiagramText(const PlacedText& text, bool bold) override;
  // Page and document calls are not the recording's business.
  bool Replay(PageCanvas& to) const override;
  /// Forgets every record; the spill stays open for the next diagram.
  void Clear();
  bool empty() const { return records_ == 0; }
  /// Records since the last Clear.
  int64_t size() const { return records_; }
  /// False once a record could not be spilled; the records after it are
  /// lost and Replay says so.
  bool ok() const { return ok_; }
  /// The records held in memory; all of them when none went to the spill.
  const std::string& held() const { return buffer_; }
  bool spilled() const { return !spill_.empty(); }
  /// Replays the complete records at the start of `data` into `to`;
  /// returns the bytes used.
  static size_t ReplayRecords(const char* data, size_t size, PageCanvas& to);

 private:
  /// Starts a record: its type and the size of what follows.
  void Begin(uint8_t type, size_t size);
  void Put(const void* data, size_t size) { buffer_.append(static_cast<const char*>(data), size); }
  template <typename T>
  void Put(const T& value) {
    Put(&value, sizeof value);
  }
  void PutDashes(const DashPattern& dashes);
  /// The buffer goes to the spill once it is full.
  void End();

  std::string folder_;
  size_t capacity_;
  std::string buffer_;
  LineSpill spill_;
  int64_t records_ = 0;
  bool ok_ = true;
};

/// See the file comment. The painter is not owned.
class DiagramHold : public PageCanvas {
 public:
  DiagramHold(PlacedPainter& painter, std::string spillFolder)
      : painter_(painter), recording_(std::move(spillFolder)) {}

  void OpenDocument(const DocumentInfo& info) override { painter_.OpenDocument(info); }
  void StartPage(int page) override { painter_.StartPage(page); }
  void SetPageFont(double size, bool bold) override { painter_.SetPageFont(size, bold); }
  void PageText(const PlacedText& text) override { painter_.PageText(text); }
  void ModelDate(double right, double y, const std::string& date) override {
    painter_.ModelDate(right, y, date);
  }
  /// What was drawn before a diagram's start (a fill colour, say) stays
  /// and belongs to it, as in the document.
  void StartDiagram() override {}
  void SetLineWidth(double width) override { recording_.SetLineWidth(width); }
  void SetFillColor(const Rgb& color) override { recording_.SetFillColor(color); }
  void Line(Point from, Point to, LineKind kind, const DashPattern& dashes) override {
    recording_.Line(from, to, kind, dashes);
  }
  void Curve(const Point (&points)[4], LineKind kind, const DashPattern& dashes) override {
    recording_.Curve(points, kind, dashes);
  }
  void Path(const PagePath& path, LineKind kind) override { recording_.Path(path, kind); }
  void DiagramText(const PlacedText& text, bool bold) override {
    recording_.DiagramText(text, bold);
  }
  void CloseDiagram(const PlacedDiagram& diagram) override;
  void CloseDocument() override { painter_.CloseDocument(); }
  void DiscardDocument() override { painter_.DiscardDocument(); }
  std::string DocumentName() const override { return painter_.DocumentName(); }

  /// False once a held drawing could not be kept or read back.
  bool ok() const { return ok_; }

 private:
  PlacedPainter& painter_;
  PageRecording recording_;
  bool ok_ = true;
};

}  // namespace vek
