// Where the drawings of a whole document wait for their pages to be
// painted, as often as asked: each diagram's records in memory while the
// store holds less than its budget, every further one in a single unnamed
// temporary file (page/line_spill.h) that all of them share, so that memory
// stays bounded for a book of any size and the file descriptors for a book
// of any number of diagrams. A kept drawing may be replayed on any thread
// while the store goes on keeping others.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "page/line_spill.h"
#include "page/page_canvas.h"
#include "page/page_recording.h"

namespace vek {

class DrawingStore {
 public:
  /// Bytes of drawings a store keeps in memory.
  static constexpr size_t kDefaultBudget = 48u << 20;

  /// The file is made in `spillFolder` ("": /tmp) when first needed.
  explicit DrawingStore(std::string spillFolder, size_t budget = kDefaultBudget)
      : folder_(std::move(spillFolder)), budget_(budget) {}

  /// A lasting copy of the records of `recording`, which the caller may
  /// clear; null when they could not be kept. `digest` gets a digest of
  /// the records (never 0), equal for equal drawings.
  std::shared_ptr<const HeldDrawing> Keep(const PageRecording& recording, uint64_t* digest = nullptr);
  /// Bytes kept in memory.
  size_t inMemory() const { return inMemory_; }

 private:
  std::string folder_;
  size_t budget_;
  size_t inMemory_ = 0;
  std::shared_ptr<LineSpill> spill_;
  int64_t spilled_ = 0;  ///< bytes in the file
};

}  // namespace vek
