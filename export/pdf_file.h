// A PDF file written front to back: numbered objects, streams deflated as
// they are written (zlib's fastest level), the cross-reference table of
// their offsets and the trailer. Nothing of an object is kept once it is
// written but its offset. The parts of a long stream are deflated and
// written by a thread of the file's own while the next part is made:
// deflating is nearly half of a PDF export's work.
#pragma once

#include <zlib.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vek {

class PdfFile {
 public:
  PdfFile();
  ~PdfFile();
  PdfFile(const PdfFile&) = delete;
  PdfFile& operator=(const PdfFile&) = delete;

  /// Creates `path` and writes the header; false when it cannot be made.
  bool Open(const std::string& path);
  bool open() const { return out_ != nullptr; }
  /// A new object number, for an object written now or later.
  int Reserve();

  /// Writes object `number` whole: `body` between obj and endobj.
  void Object(int number, std::string_view body);
  /// Writes object `number` as a stream of `data` (deflated when
  /// `deflate`), `dictionary` holding the entries beside /Length.
  void Stream(int number, std::string_view dictionary, std::string_view data, bool deflate);

  /// A deflated stream written in parts: begins object `number`, whose
  /// length goes into the object `lengthNumber` at its end.
  void BeginStream(int number, int lengthNumber, std::string_view dictionary);
  void StreamPart(std::string_view data);
  /// StreamPart of `data`, taken over: `data` comes back empty (with room
  /// for the next part), and the part is deflated and written while the
  /// caller goes on.
  void StreamTake(std::string& data);
  void EndStream();

  /// Writes the cross-reference table and the trailer and closes the file;
  /// false when any write failed. Object numbers reserved and never written
  /// are listed as free.
  bool Close(int root, int info);
  /// Closes the file without completing it.
  void Abandon();

 private:
  void Write(std::string_view bytes);
  void Deflate(std::string_view data, int flush);
  void BeginObject(int number);
  /// Waits until the deflating thread has written the part it was given.
  void WaitForPart();
  void DeflateParts();

  std::FILE* out_ = nullptr;
  uint64_t offset_ = 0;
  bool ok_ = true;
  /// Offsets of the objects by number (0: not written).
  std::vector<uint64_t> offsets_;
  z_stream zlib_{};
  bool zlibReady_ = false;
  int streamLengthNumber_ = 0;
  uint64_t streamStart_ = 0;
  std::vector<unsigned char> deflated_;

  std::thread deflater_;
  std::mutex mutex_;
  std::condition_variable changed_;
  /// The part handed to the thread, while `partWaiting_`.
  std::string part_;
  bool partWaiting_ = false;
  bool stopping_ = false;
};

/// The PDF text string of UTF-8 `text`: a literal string with the
/// parentheses and the backslash escaped when every byte is printable
/// ASCII, otherwise UTF-16BE with a
/// byte order mark written in hex, so that no byte of the text can end the
/// string. Bytes that are no UTF-8 become U+FFFD.
std::string PdfTextString(const std::string& text);
/// The PDF date "D:YYYYMMDDHHmmSS" of "YYYYMMDD HHMMSS"; "" when `dateTime`
/// is not of that form.
std::string PdfDate(const std::string& dateTime);
/// `value` as a PDF number of at most three decimals, trailing zeros left
/// off ("12.5", "-3", "0").
std::string PdfNumber(double value);
/// Code points of UTF-8 `text`, U+FFFD for bytes that are no UTF-8.
std::vector<uint32_t> CodePoints(const std::string& text);

}  // namespace vek
