/*
 * Turns drawing calls into byte records and back into calls on another canvas. A recording method
 * announces its body size with Begin, puts the fields and finishes with End, which may move the
 * buffer to the spill; ReplayRecords reads the fields back in the same order, so the two sides
 * must change together. Replay takes the spilled bytes first and the buffer after them, which is
 * the order of recording. Values are copied as they lie in memory, so the format suits replay by
 * the same program.
 */
#include "page/page_recording.h"

#include <cstring>

namespace vek {

namespace {

// Every record is its type, the size of its body and the body.
enum RecordType : uint8_t { kLineWidth = 1, kFillColor, kLine, kCurve, kPath, kText };
// Five bytes, one for the type and four for the size. A struct of the two would be padded, so the
// parts are summed.
constexpr size_t kHeaderSize = 1 + sizeof(uint32_t);

/// Reads a record's body back in the order it was put.
class BodyReader {
 public:
  BodyReader(const char* data, size_t size) : at_(data), end_(data + size) {}
  template <typename T>
  T Get() {
    // Zeroed first, because a read past the body's end leaves it untouched.
    T value{};
    Take(&value, sizeof value);
    return value;
  }
  void Take(void* out, size_t size) {
    // Compares with the bytes left, so the position never passes the end. A short read uses up the
    // rest, which makes later reads fail too instead of picking up misplaced fields.
    if (static_cast<size_t>(end_ - at_) < size) {
      at_ = end_;
      bad_ = true;
      return;
    }
    std::memcpy(out, at_, size);
    at_ += size;
  }
  DashPattern Dashes() {
    DashPattern dashes;
    dashes.count = std::clamp<int>(Get<uint8_t>(), 0, 4);
    for (int i = 0; i < dashes.count; ++i) dashes.lengths[i] = Get<double>();
    return dashes;
  }
  std::string Text(size_t size) {
    if (static_cast<size_t>(end_ - at_) < size) {
      bad_ = true;
      return "";
    }
    std::string text(at_, size);
    at_ += size;
    return text;
  }
  bool bad() const { return bad_; }

 private:
  const char* at_;
  const char* end_;
  bool bad_ = false;
};

size_t DashesSize(const DashPattern& dashes) {
  // One count byte and eight bytes a length: two lengths take 17 bytes.
  return 1 + sizeof(double) * static_cast<size_t>(dashes.count);
}

// Writer and reader both ask this, so an element's type byte alone tells how many points follow
// it.
int PointsOf(PathElement::Type type) { return type == PathElement::Type::kCurve ? 3 : 1; }

}  // namespace

// `size` must equal the bytes put up to End, since replay finds the next record by it.
void PageRecording::Begin(uint8_t type, size_t size) {
  Put(type);
  Put(static_cast<uint32_t>(size));
  ++records_;
}

void PageRecording::PutDashes(const DashPattern& dashes) {
  const int count = std::clamp(dashes.count, 0, 4);
  Put(static_cast<uint8_t>(count));
  Put(dashes.lengths, sizeof(double) * static_cast<size_t>(count));
}

void PageRecording::End() {
  // Tested between records, so the buffer may outgrow the capacity by part of a record, and what
  // goes to the spill ends with a whole one. The buffer is emptied even when the spill fails,
  // which keeps memory bounded.
  if (buffer_.size() < capacity_) return;
  if (!spill_.Append(buffer_, folder_)) ok_ = false;
  buffer_.clear();
}

void PageRecording::SetLineWidth(double width) {
  Begin(kLineWidth, sizeof width);
  Put(width);
  End();
}

void PageRecording::SetFillColor(const Rgb& color) {
  Begin(kFillColor, sizeof color);
  Put(color);
  End();
}

void PageRecording::Line(Point from, Point to, LineKind kind, const DashPattern& dashes) {
  Begin(kLine, 2 * sizeof(Point) + 1 + DashesSize(dashes));
  Put(from);
  Put(to);
  Put(static_cast<uint8_t>(kind));
  PutDashes(dashes);
  End();
}

void PageRecording::Curve(const Point (&points)[4], LineKind kind, const DashPattern& dashes) {
  Begin(kCurve, sizeof points + 1 + DashesSize(dashes));
  Put(points);
  Put(static_cast<uint8_t>(kind));
  PutDashes(dashes);
  End();
}

void PageRecording::Path(const PagePath& path, LineKind kind) {
  // Kind, fill and outline take a byte each, the grey eight and the element count four: 15 bytes
  // before the elements. The sum is needed up front because the size is written ahead of the body.
  size_t size = 3 + sizeof(double) + sizeof(uint32_t);
  for (const PathElement& e : path.elements) {
    size += 1 + sizeof(Point) * static_cast<size_t>(PointsOf(e.type));
  }
  Begin(kPath, size);
  Put(static_cast<uint8_t>(kind));
  Put(static_cast<uint8_t>(path.fill));
  Put(static_cast<uint8_t>(path.outline));
  Put(path.grey);
  Put(static_cast<uint32_t>(path.elements.size()));
  for (const PathElement& e : path.elements) {
    Put(static_cast<uint8_t>(e.type));
    Put(e.points, sizeof(Point) * static_cast<size_t>(PointsOf(e.type)));
  }
  End();
}

void PageRecording::DiagramText(const PlacedText& text, bool bold) {
  Begin(kText, sizeof(Point) + 2 + sizeof(int32_t) + sizeof(uint32_t) + text.text.size());
  Put(text.at);
  Put(static_cast<uint8_t>(bold));
  Put(static_cast<uint8_t>(text.mono));
  Put(static_cast<int32_t>(text.sourceLine));
  Put(static_cast<uint32_t>(text.text.size()));
  Put(text.text.data(), text.text.size());
  End();
}

// Also resets the failure flag, so a caller that needs ok() must ask before clearing.
void PageRecording::Clear() {
  buffer_.clear();
  spill_.Rewind();
  records_ = 0;
  ok_ = true;
}

size_t PageRecording::ReplayRecords(const char* data, size_t size, PageCanvas& to) {
  size_t used = 0;
  while (size - used >= kHeaderSize) {
    uint32_t bodySize = 0;
    std::memcpy(&bodySize, data + used + 1, sizeof bodySize);
    // An incomplete record stays unused for the caller to complete. Of 20 bytes holding line
    // widths of 13 bytes each (5 header, 8 body), the first is replayed and 13 returned; the other
    // 7 wait.
    if (size - used - kHeaderSize < bodySize) break;
    const auto type = static_cast<uint8_t>(data[used]);
    BodyReader body(data + used + kHeaderSize, bodySize);
    // Moved on by the stated size before decoding, so an unknown type or a partly read body still
    // leads to the next record.
    used += kHeaderSize + bodySize;
    switch (type) {
      case kLineWidth:
        to.SetLineWidth(body.Get<double>());
        break;
      case kFillColor:
        to.SetFillColor(body.Get<Rgb>());
        break;
      case kLine: {
        // Read into locals one by one, since function arguments have no fixed order of evaluation.
        const Point from = body.Get<Point>();
        const Point end = body.Get<Point>();
        const auto kind = static_cast<LineKind>(body.Get<uint8_t>());
        to.Line(from, end, kind, body.Dashes());
        break;
      }
      case kCurve: {
        Point points[4];
        body.Take(points, sizeof points);
        const auto kind = static_cast<LineKind>(body.Get<uint8_t>());
        to.Curve(points, kind, body.Dashes());
        break;
      }
      case kPath: {
        PagePath path;
        const auto kind = static_cast<LineKind>(body.Get<uint8_t>());
        path.fill = body.Get<uint8_t>() != 0;
        path.outline = body.Get<uint8_t>() != 0;
        path.grey = body.Get<double>();
        const uint32_t count = body.Get<uint32_t>();
        // Limits what a damaged count can reserve; the loop below stops at the first failed read.
        path.elements.reserve(std::min<uint32_t>(count, bodySize));
        for (uint32_t i = 0; i < count && !body.bad(); ++i) {
          PathElement& e = path.elements.emplace_back();
          e.type = static_cast<PathElement::Type>(body.Get<uint8_t>());
          body.Take(e.points, sizeof(Point) * static_cast<size_t>(PointsOf(e.type)));
        }
        to.Path(path, kind);
        break;
      }
      case kText: {
        PlacedText text;
        text.at = body.Get<Point>();
        const bool bold = body.Get<uint8_t>() != 0;
        text.mono = body.Get<uint8_t>() != 0;
        text.sourceLine = body.Get<int32_t>();
        text.text = body.Text(body.Get<uint32_t>());
        to.DiagramText(text, bold);
        break;
      }
      default:
        break;
    }
  }
  return used;
}

bool PageRecording::Replay(PageCanvas& to) const {
  // Records cut by the spill's blocks wait in `carry` for their rest.
  std::string carry;
  const bool read = spill_.ReadBack([&](const char* data, size_t size) {
    carry.append(data, size);
    // Drops the replayed records and keeps a cut one at the front, where the next block is
    // appended to it.
    carry.erase(0, ReplayRecords(carry.data(), carry.size(), to));
    return true;
  });
  // Without a record cut by the spill, the buffer is replayed in place.
  if (carry.empty()) {
    const size_t used = ReplayRecords(buffer_.data(), buffer_.size(), to);
    // True needs a spill read in full, no record lost while recording and no bytes left over. What
    // could be kept has been drawn even when this is false.
    return read && ok_ && used == buffer_.size();
  }
  // The leftover bytes were recorded before the buffer's, so they go in front.
  carry += buffer_;
  const size_t used = ReplayRecords(carry.data(), carry.size(), to);
  return read && ok_ && used == carry.size();
}

void DiagramHold::CloseDiagram(const PlacedDiagram& diagram) {
  // Taken before Clear resets the recording's flag; once false, it stays false for the diagrams
  // that follow.
  ok_ = ok_ && recording_.ok();
  // The painter gets the recording itself, which is emptied right after, so one that wants the
  // drawing later has to copy it.
  painter_.PaintDiagram(diagram, recording_);
  recording_.Clear();
}

}  // namespace vek
