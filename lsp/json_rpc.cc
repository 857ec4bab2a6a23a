/*
 * Reads and writes messages framed by a Content-Length header and a blank line, over C streams.
 * Reading takes header lines up to the blank one, noting a problem instead of stopping at it, and
 * then reads exactly the announced number of bytes. A bad frame is reported apart from the end of
 * the input, so that a caller can go on reading after it.
 */
#include "lsp/json_rpc.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vek::lsp {

namespace {

// Header lines longer than this are no header of ours.
constexpr size_t kMaxHeaderLine = 4096;

// One header line without its CR LF; false at the end of the input.
bool ReadHeaderLine(std::FILE* in, std::string& line, bool& tooLong) {
  line.clear();
  tooLong = false;
  for (;;) {
    const int ch = std::fgetc(in);
    if (ch == EOF) return !line.empty();
    if (ch == '\n') break;
    // The rest of an overlong line is read and dropped up to its newline, so the next call starts
    // on a fresh line.
    if (line.size() < kMaxHeaderLine) {
      line += static_cast<char>(ch);
    } else {
      tooLong = true;
    }
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  const size_t n = std::strlen(prefix);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    // Only the text is lowered, so `prefix` must be given in lower case.
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

// The value of a Content-Length line; -1 when it is no plain decimal.
long long ParseLength(const std::string& value) {
  size_t i = 0;
  while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
  if (i == value.size()) return -1;
  long long length = 0;
  for (; i < value.size(); ++i) {
    if (value[i] == ' ' || value[i] == '\t') break;
    if (!std::isdigit(static_cast<unsigned char>(value[i]))) return -1;
    // Checked before each further digit, so the multiplication below cannot overflow however many
    // digits come.
    if (length > static_cast<long long>(kMaxMessageBytes))
      return static_cast<long long>(kMaxMessageBytes) + 1;
    length = length * 10 + (value[i] - '0');
  }
  for (; i < value.size(); ++i) {
    // Only blanks may follow the number: "42 " is 42, "4 2" is -1.
    if (value[i] != ' ' && value[i] != '\t') return -1;
  }
  return length;
}

// Skips `count` bytes; false when the input ends first.
bool Skip(std::FILE* in, long long count) {
  char buffer[8192];
  while (count > 0) {
    const size_t want =
        count < static_cast<long long>(sizeof buffer) ? static_cast<size_t>(count) : sizeof buffer;
    const size_t got = std::fread(buffer, 1, want, in);
    // Nothing read means the end of the input or a read error; both count as the end.
    if (got == 0) return false;
    count -= static_cast<long long>(got);
  }
  return true;
}

}  // namespace

FrameResult ReadFrame(std::FILE* in, std::string& body, std::string& problem) {
  body.clear();
  problem.clear();
  long long length = -1;
  bool sawHeader = false;
  std::string line;
  bool tooLong = false;
  for (;;) {
    // On kEnd `body` may hold a partly filled buffer and must not be used.
    if (!ReadHeaderLine(in, line, tooLong)) return FrameResult::kEnd;
    if (line.empty() && !tooLong) {
      // Blank lines before a header are tolerated (some clients send them).
      if (!sawHeader) continue;
      break;
    }
    sawHeader = true;
    if (tooLong) {
      problem = "header line too long";
    } else if (StartsWithNoCase(line, "content-length:")) {
      // A later Content-Length replaces an earlier one.
      length = ParseLength(line.substr(std::strlen("content-length:")));
      if (length < 0) problem = "Content-Length is no number";
    } else if (line.find(':') == std::string::npos) {
      problem = "header line without a colon";
    }
  }
  // Without a length there is no telling how much to skip, so the next call goes on right after
  // the blank line.
  if (length < 0) {
    if (problem.empty()) problem = "no Content-Length header";
    return FrameResult::kBadFrame;
  }
  if (length > static_cast<long long>(kMaxMessageBytes)) {
    problem = "message larger than " + std::to_string(kMaxMessageBytes) + " bytes";
    return Skip(in, length) ? FrameResult::kBadFrame : FrameResult::kEnd;
  }
  // The length is known here, so the body is skipped and the next call finds the next header.
  if (!problem.empty()) return Skip(in, length) ? FrameResult::kBadFrame : FrameResult::kEnd;
  body.resize(static_cast<size_t>(length));
  size_t done = 0;
  // fread may return less than asked for, so it is repeated until the body is full; a length of 0
  // gives an empty message.
  while (done < body.size()) {
    const size_t got = std::fread(body.data() + done, 1, body.size() - done, in);
    if (got == 0) return FrameResult::kEnd;
    done += got;
  }
  return FrameResult::kMessage;
}

bool WriteFrame(std::FILE* out, const std::string& body) {
  const bool ok = std::fprintf(out, "Content-Length: %zu\r\n\r\n", body.size()) > 0 &&
                  std::fwrite(body.data(), 1, body.size(), out) == body.size();
  // Flushed even after a failed write, and needed so that the message does not wait in the
  // stream's buffer while the other side waits for it.
  return std::fflush(out) == 0 && ok;
}

}  // namespace vek::lsp
