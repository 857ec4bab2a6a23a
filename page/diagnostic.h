// One error or warning a conversion reported, with where it stands: what the
// export device records and the viewer's preview shows.
#pragma once

#include <string>
#include <vector>

namespace vek {

struct Diagnostic {
  std::string file;      ///< the description, or the include or macro file it stands in
  long line = 0;         ///< 1-based; 0 when not tied to a line
  int column = 0;        ///< 1-based; 0 when unknown
  std::string text;      ///< the message as the console report shows it
  bool warning = false;  ///< a warning rather than an error
};

/// The "FILE:LINE:COLUMN: error: TEXT" and "...: warning: TEXT" lines of a
/// console text, as editors read them; other lines are passed over.
std::vector<Diagnostic> ParseErrorLines(const std::string& text);

}  // namespace vek
