/*
 * Takes a recording's records as one string and hands back an object that can replay them, from
 * memory while they fit the budget and otherwise from a shared file. The counts only go up:
 * dropping a drawing gives the store back neither budget nor file space.
 */
#include "page/drawing_store.h"

#include <unistd.h>

#include <functional>
#include <utility>

namespace vek {

namespace {

class DrawingInMemory : public HeldDrawing {
 public:
  explicit DrawingInMemory(std::string records) : records_(std::move(records)) {}
  bool Replay(PageCanvas& to) const override {
    // Succeeds only when the records were consumed to the last byte.
    return PageRecording::ReplayRecords(records_.data(), records_.size(), to) == records_.size();
  }

 private:
  std::string records_;
};

// Records at `offset` of the shared file, read back at each replay.
class DrawingInFile : public HeldDrawing {
 public:
  DrawingInFile(std::shared_ptr<LineSpill> file, int64_t offset, size_t size)
      : file_(std::move(file)), offset_(offset), size_(size) {}
  bool Replay(PageCanvas& to) const override {
    std::string records(size_, '\0');
    size_t done = 0;
    while (done < size_) {
      // pread takes its own offset and leaves the file position alone, so replays on several
      // threads do not disturb each other.
      const ssize_t got = pread(file_->descriptor(), records.data() + done, size_ - done,
                                static_cast<off_t>(offset_ + static_cast<int64_t>(done)));
      if (got <= 0) return false;
      done += static_cast<size_t>(got);
    }
    return PageRecording::ReplayRecords(records.data(), records.size(), to) == records.size();
  }

 private:
  // Shared with the store, so the spill lives on while a drawing still needs it.
  std::shared_ptr<LineSpill> file_;
  int64_t offset_;
  size_t size_;
};

// A recording that went to its own spill, replayed whole into a copy.
std::string RecordsOf(const PageRecording& recording, bool& ok) {
  if (!recording.spilled()) return recording.held();
  PageRecording copy("", SIZE_MAX);
  // `ok` can only turn false here: a recording that had already failed stays failed.
  ok = recording.Replay(copy) && ok;
  return copy.held();
}

}  // namespace

std::shared_ptr<const HeldDrawing> DrawingStore::Keep(const PageRecording& recording,
                                                      uint64_t* digest) {
  bool ok = recording.ok();
  std::string records = RecordsOf(recording, ok);
  if (!ok) return nullptr;
  // Setting the lowest bit rules out 0, at the price that hashes 6 and 7 both give 7.
  if (digest != nullptr) *digest = std::hash<std::string>{}(records) | 1;
  // Decided for each drawing: with a budget of 100 and 90 held, 20 bytes go to the file, yet a
  // later 10 still stay in memory.
  if (inMemory_ + records.size() <= budget_) {
    inMemory_ += records.size();
    return std::make_shared<DrawingInMemory>(std::move(records));
  }
  if (spill_ == nullptr) spill_ = std::make_shared<LineSpill>();
  if (!spill_->Append(records, folder_)) return nullptr;
  const int64_t offset = spilled_;
  spilled_ += static_cast<int64_t>(records.size());
  return std::make_shared<DrawingInFile>(spill_, offset, records.size());
}

}  // namespace vek
