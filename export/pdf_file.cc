/*
 * Tracks the byte position of what is written, so that each object's offset can be listed when the
 * file is closed. A streamed object goes from BeginStream through StreamPart or StreamTake to
 * EndStream, and Open must come before and Close after. One part at a time is handed to the
 * deflating thread, which then has the file, the zlib state and the offset to itself; the methods
 * that touch these next wait for it first. Failures along the way are gathered in a flag that
 * Close reports.
 */
#include "export/pdf_file.h"

#include <cinttypes>
#include <cmath>
#include <cstring>
#include <system_error>

#include "support/fixed_number.h"

namespace vek {

namespace {

/// Bytes deflated at a time: enough that zlib's calls cost nothing beside
/// its work.
constexpr size_t kDeflateChunk = 64 * 1024;
/// zlib's fastest level: page contents are short repeated operators and
/// numbers, which it packs to a fifth of their size at a fraction of the
/// default level's time.
constexpr int kDeflateLevel = 1;

constexpr uint32_t kReplacement = 0xFFFD;

}  // namespace

PdfFile::PdfFile() = default;

PdfFile::~PdfFile() {
  // Abandon waits for a part still being written, so the thread is idle when it is told to stop.
  // It has to be joined, since destroying a joinable std::thread ends the program.
  Abandon();
  if (deflater_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    deflater_.join();
  }
}

void PdfFile::DeflateParts() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return partWaiting_ || stopping_; });
    if (stopping_) return;
    // The caller touches neither the part nor the file until it is done.
    lock.unlock();
    // The lock is released while deflating, so the caller can reach its own wait. Reading `part_`
    // without it holds because StreamTake swaps in another part only after `partWaiting_` has gone
    // false.
    StreamPart(part_);
    lock.lock();
    partWaiting_ = false;
    changed_.notify_all();
  }
}

// Taking the mutex also makes the thread's changes to `offset_`, `ok_` and the zlib state visible
// to the caller. Without a thread nothing can be pending, and it returns at once.
void PdfFile::WaitForPart() {
  if (!deflater_.joinable()) return;
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !partWaiting_; });
}

void PdfFile::StreamTake(std::string& data) {
  if (data.empty()) return;
  if (!deflater_.joinable()) {
    try {
      deflater_ = std::thread(&PdfFile::DeflateParts, this);
    } catch (const std::system_error&) {
      // No thread to be had: the part is deflated here.
      StreamPart(data);
      data.clear();
      return;
    }
  }
  WaitForPart();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The swap hands the caller the buffer of the part before, already written by now; clearing it
    // below keeps its capacity, so two buffers alternate without copying.
    part_.swap(data);
    partWaiting_ = true;
  }
  changed_.notify_all();
  data.clear();
}

bool PdfFile::Open(const std::string& path) {
  Abandon();
  // With glibc the "e" keeps a child process started by exec from inheriting the file.
  out_ = std::fopen(path.c_str(), "wbe");
  if (out_ == nullptr) return false;
  offset_ = 0;
  ok_ = true;
  // Slot 0 stands for the table's free entry, so Reserve gives numbers from 1. An offset of 0 can
  // mean "not written" because the header takes up the file's first bytes.
  offsets_.assign(1, 0);
  // Version 1.6 for the OpenType font programs; the second line's bytes
  // beyond ASCII mark the file as binary for transfer programs.
  Write("%PDF-1.6\n%\xe2\xe3\xcf\xd3\n");
  return true;
}

int PdfFile::Reserve() {
  offsets_.push_back(0);
  return static_cast<int>(offsets_.size() - 1);
}

void PdfFile::Write(std::string_view bytes) {
  if (out_ == nullptr || bytes.empty()) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size()) ok_ = false;
  offset_ += bytes.size();
}

void PdfFile::BeginObject(int number) {
  // The object's offset is right only once the thread has written its last bytes.
  WaitForPart();
  if (number <= 0 || static_cast<size_t>(number) >= offsets_.size()) {
    ok_ = false;
    return;
  }
  offsets_[number] = offset_;
  Write(std::to_string(number) + " 0 obj\n");
}

void PdfFile::Object(int number, std::string_view body) {
  BeginObject(number);
  Write(body);
  Write("\nendobj\n");
}

void PdfFile::Stream(int number, std::string_view dictionary, std::string_view data,
                     bool deflate) {
  if (!deflate) {
    BeginObject(number);
    Write("<<");
    Write(dictionary);
    Write(" /Length " + std::to_string(data.size()) + " >>\nstream\n");
    Write(data);
    Write("\nendstream\nendobj\n");
    return;
  }
  // The deflated size is known only at the end, so /Length refers to an object of its own, which
  // EndStream writes.
  const int length = Reserve();
  BeginStream(number, length, dictionary);
  StreamPart(data);
  EndStream();
}

void PdfFile::BeginStream(int number, int lengthNumber, std::string_view dictionary) {
  BeginObject(number);
  Write("<<");
  Write(dictionary);
  Write(" /Filter /FlateDecode /Length " + std::to_string(lengthNumber) + " 0 R >>\nstream\n");
  streamLengthNumber_ = lengthNumber;
  // Taken after the "stream" line, so that the length counts the deflated bytes alone.
  streamStart_ = offset_;
  if (zlibReady_) {
    // Resetting keeps zlib's allocated memory for the next stream.
    deflateReset(&zlib_);
  } else {
    zlib_ = z_stream{};
    if (deflateInit(&zlib_, kDeflateLevel) != Z_OK) {
      ok_ = false;
      return;
    }
    zlibReady_ = true;
    deflated_.resize(kDeflateChunk);
  }
}

void PdfFile::Deflate(std::string_view data, int flush) {
  if (!zlibReady_) return;
  zlib_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zlib_.avail_in = static_cast<uInt>(data.size());
  int status = Z_OK;
  do {
    zlib_.next_out = deflated_.data();
    zlib_.avail_out = static_cast<uInt>(deflated_.size());
    status = deflate(&zlib_, flush);
    if (status == Z_STREAM_ERROR) {
      ok_ = false;
      return;
    }
    const size_t made = deflated_.size() - zlib_.avail_out;
    // A full output buffer may mean that zlib holds more, so the loop goes on until some room is
    // left, and when finishing until zlib reports the stream's end.
    Write(std::string_view(reinterpret_cast<const char*>(deflated_.data()), made));
  } while (zlib_.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
}

// Runs on the caller's thread or on the deflating one, so it cannot call WaitForPart itself: the
// thread would wait for the very part it is writing.
void PdfFile::StreamPart(std::string_view data) {
  // zlib takes at most 4 GB a call; parts are far smaller.
  while (!data.empty()) {
    const std::string_view part = data.substr(0, kDeflateChunk);
    Deflate(part, Z_NO_FLUSH);
    data.remove_prefix(part.size());
  }
}

void PdfFile::EndStream() {
  WaitForPart();
  Deflate({}, Z_FINISH);
  // Measured before "endstream" is written, so the line break in front of that word is not
  // counted.
  const uint64_t length = offset_ - streamStart_;
  Write("\nendstream\nendobj\n");
  Object(streamLengthNumber_, std::to_string(length));
}

bool PdfFile::Close(int root, int info) {
  WaitForPart();
  if (out_ == nullptr) return false;
  const uint64_t xref = offset_;
  std::string table = "xref\n0 " + std::to_string(offsets_.size()) + "\n";
  table += "0000000000 65535 f \n";
  char entry[32];
  for (size_t i = 1; i < offsets_.size(); ++i) {
    if (offsets_[i] == 0) {
      table += "0000000000 00000 f \n";
    } else {
      // Each entry is exactly 20 bytes, the space before the line break included, because readers
      // find an entry by multiplying its number.
      std::snprintf(entry, sizeof entry, "%010" PRIu64 " 00000 n \n", offsets_[i]);
      table += entry;
    }
    if (table.size() >= kDeflateChunk) {
      Write(table);
      table.clear();
    }
  }
  table += "trailer\n<< /Size " + std::to_string(offsets_.size()) + " /Root " +
           std::to_string(root) + " 0 R";
  if (info > 0) table += " /Info " + std::to_string(info) + " 0 R";
  table += " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  Write(table);
  bool ok = ok_ && std::ferror(out_) == 0;
  // fclose comes first in the condition so that the file is closed even after an earlier failure;
  // it can also fail itself when flushing the last bytes.
  ok = std::fclose(out_) == 0 && ok;
  out_ = nullptr;
  return ok;
}

// What was written so far stays on disk. Does no harm when nothing is open, so Open and the
// destructor call it unconditionally.
void PdfFile::Abandon() {
  WaitForPart();
  if (out_ != nullptr) std::fclose(out_);
  out_ = nullptr;
  if (zlibReady_) deflateEnd(&zlib_);
  zlibReady_ = false;
}

std::vector<uint32_t> CodePoints(const std::string& text) {
  std::vector<uint32_t> points;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  for (size_t at = 0; at < size;) {
    const unsigned char lead = bytes[at];
    int more = 0;
    uint32_t point = lead;
    // `least` is the smallest code point that needs this many bytes; a longer encoding than
    // necessary is refused, such as E0 80 80 for 0.
    uint32_t least = 0;
    if (lead >= 0xF0 && lead < 0xF5) {
      more = 3, point = lead & 0x07, least = 0x10000;
    } else if (lead >= 0xE0) {
      more = lead < 0xF0 ? 2 : -1, point = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xC2) {
      more = 1, point = lead & 0x1F, least = 0x80;
    } else if (lead >= 0x80) {
      more = -1;
    }
    bool good = more >= 0 && at + more < size;
    for (int i = 1; good && i <= more; ++i) {
      const unsigned char next = bytes[at + i];
      if ((next & 0xC0) != 0x80) good = false;
      // Six bits come from each following byte: C3 A9 starts with 3 and gives (3 << 6) | 0x29 =
      // 0xE9.
      point = (point << 6) | (next & 0x3F);
    }
    if (good && (point < least || point > 0x10FFFF || (point >= 0xD800 && point < 0xE000))) {
      good = false;
    }
    points.push_back(good ? point : kReplacement);
    // After a bad sequence only its first byte is skipped, so a cut-off E2 82 gives two U+FFFD and
    // a good character after it is still read.
    at += good ? more + 1 : 1;
  }
  return points;
}

std::string PdfTextString(const std::string& text) {
  bool plain = true;
  for (const char c : text) {
    if (c < 0x20 || c > 0x7E) plain = false;
  }
  if (plain) {
    std::string literal = "(";
    for (const char c : text) {
      if (c == '(' || c == ')' || c == '\\') literal += '\\';
      literal += c;
    }
    return literal + ")";
  }
  static const char kHex[] = "0123456789ABCDEF";
  std::string hex = "<FEFF";
  auto unit = [&](uint32_t u) {
    for (int shift = 12; shift >= 0; shift -= 4) hex += kHex[(u >> shift) & 0xF];
  };
  for (uint32_t point : CodePoints(text)) {
    if (point >= 0x10000) {
      // A surrogate pair: U+1F600 less 0x10000 is 0xF600, which gives D83D and DE00.
      point -= 0x10000;
      unit(0xD800 + (point >> 10));
      unit(0xDC00 + (point & 0x3FF));
    } else {
      unit(point);
    }
  }
  return hex + ">";
}

std::string PdfNumber(double value) {
  if (!std::isfinite(value)) return "0";
  char text[64];
  size_t length = AppendFixed(text, sizeof text, value, 3);
  while (length > 0 && text[length - 1] == '0') --length;
  if (length > 0 && text[length - 1] == '.') --length;
  std::string number(text, length);
  // A small negative value rounded to "-0.000" has been cut to "-0" by now.
  if (number == "-0" || number.empty()) return "0";
  return number;
}

std::string PdfDate(const std::string& dateTime) {
  // "YYYYMMDD HHMMSS"
  constexpr size_t kLength = 15;
  // Text after the 15th byte is ignored. The digits are checked below, but not whether they make a
  // real date: "20240131 235959" gives "D:20240131235959".
  if (dateTime.size() < kLength || dateTime[8] != ' ') return "";
  std::string digits = dateTime.substr(0, 8) + dateTime.substr(9, 6);
  for (const char c : digits) {
    if (c < '0' || c > '9') return "";
  }
  return "D:" + digits;
}

}  // namespace vek
