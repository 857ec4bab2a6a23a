// One analysis of a description: the converter's own run on the editor's
// text, in process and in memory, onto a canvas that draws nothing. What it
// keeps is what the editor shows: the reported errors, where each points
// stood when it was defined, and what the run said on its console.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "page/diagnostic.h"
#include "state/point.h"

namespace vek::lsp {

/// A point's value just after the D command on `line` of `file` defined it
/// (description units of the coordinate system then current).
struct PointValue {
  std::string file;
  long line = 0;
  char letter = 'A';
  Point at;
};

struct Analysis {
  /// Each report: the file it stands in (a macro's line traced back to the
  /// file it was recorded from), 1-based line and column, the message.
  std::vector<Diagnostic> diagnostics;
  std::vector<PointValue> points;
  /// 0, or the converter's exit status (1 the header or too many errors,
  /// 255 a fatal stop).
  int exitStatus = 0;
  /// The console's last line when the run ended by a fatal stop.
  std::string stopMessage;
  /// Every file the run included.
  std::vector<std::string> includedFiles;
};

/// The "FILE:LINE:COLUMN: error: TEXT" lines of a run as diagnostics.
std::vector<Diagnostic> ParseErrorLines(const std::string& text);

/// Converts the description `path` as vektops would with `switches` (e.g.
/// "-lang=D"), reading `path` and every other file in `open` from memory
/// and the rest from the disk. Writes nothing to the process's standard
/// streams and no file beside the description.
Analysis AnalyzeDescription(const std::string& path, const std::map<std::string, std::string>& open,
                            const std::vector<std::string>& switches = {});

}  // namespace vek::lsp
