/*
 * Picks the diagnostics out of a console text line by line, finding the position fields from the
 * severity word leftwards so that a file name may itself contain colons.
 */
#include "page/diagnostic.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vek {

namespace {

// One "FILE:LINE:COLUMN: error: TEXT" (or "warning:") line; false for any
// other line.
bool ParseErrorLine(const std::string& line, Diagnostic& out) {
  for (const char* kind : {": error: ", ": warning: "}) {
    const size_t at = line.find(kind);
    if (at == std::string::npos) continue;
    // In "a.vek:12:5: error: x" `at` is 10, the column's colon 8 and the line's 5, which leaves
    // "a.vek" as the file.
    const size_t columnColon = line.rfind(':', at - 1);
    if (columnColon == std::string::npos || columnColon == 0) continue;
    const size_t lineColon = line.rfind(':', columnColon - 1);
    if (lineColon == std::string::npos) continue;
    char* end = nullptr;
    out.line = std::strtol(line.c_str() + lineColon + 1, &end, 10);
    // The number must end exactly at the next colon. In "a:1:2: warning: b: error: c" the error
    // form fails here and the warning form then matches.
    if (end != line.c_str() + columnColon) continue;
    out.column = static_cast<int>(std::strtol(line.c_str() + columnColon + 1, &end, 10));
    if (end != line.c_str() + at) continue;
    out.file = line.substr(0, lineColon);
    out.warning = kind[2] == 'w';
    out.text = line.substr(at + std::strlen(kind));
    return true;
  }
  return false;
}

}  // namespace

std::vector<Diagnostic> ParseErrorLines(const std::string& text) {
  std::vector<Diagnostic> found;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // A beep of the console may stand in front of the line.
    line.erase(std::remove(line.begin(), line.end(), '\a'), line.end());
    // A rejected line may leave this partly filled, so each line gets a fresh one.
    Diagnostic diagnostic;
    if (ParseErrorLine(line, diagnostic)) found.push_back(diagnostic);
  }
  return found;
}

}  // namespace vek
