/*
 * Builds an index of a description's text in one go, in the constructor, and then answers position
 * queries from it. The text is split into lines, the header is found, and comments are blanked out
 * byte for byte, so that a column in the live text is the same column in the raw line. Each line
 * after the header is then scanned in order, and its first character decides what gets recorded.
 * The order matters, since a diagram's end and caption are filled in by later lines. Queries hand
 * out pointers into the index's own vectors, so they hold only as long as the index is neither
 * destroyed nor assigned to.
 */
#include "lsp/document_index.h"

#include <algorithm>
#include <cctype>

namespace vek::lsp {

namespace {

char Upper(char ch) { return static_cast<char>(std::toupper(static_cast<unsigned char>(ch))); }
bool IsLetter(char ch) { return std::isalpha(static_cast<unsigned char>(ch)) != 0; }
// A comma separates items just as a space does, so "3,4" is two items.
bool IsBlank(char ch) { return ch == ' ' || ch == '\t' || ch == ','; }

std::string Trimmed(const std::string& text) {
  const size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return "";
  const size_t end = text.find_last_not_of(" \t");
  return text.substr(start, end + 1 - start);
}

std::string UpperText(std::string text) {
  for (char& ch : text) ch = Upper(ch);
  return text;
}

// The item (run of non-blanks) at or after `from`: its start and end.
bool NextItem(const std::string& text, size_t from, size_t& start, size_t& end) {
  start = from;
  while (start < text.size() && IsBlank(text[start])) ++start;
  // On false `end` is left untouched, so callers may use the range only after true.
  if (start >= text.size()) return false;
  end = start;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  return true;
}

TextRange RangeOf(int line, size_t start, size_t end) {
  return TextRange{line, static_cast<int>(start), static_cast<int>(end)};
}

}  // namespace

int PointTargetColumn(const std::string& live) {
  size_t i = live.find_first_not_of(" \t");
  if (i == std::string::npos || Upper(live[i]) != 'D') return -1;
  ++i;
  if (i >= live.size()) return -1;
  char op = Upper(live[i]);
  // DW has no target.
  if (op == 'W') return -1;
  ++i;
  // An operation R takes one more character before the target.
  if (op == 'R' && i < live.size()) ++i;
  while (i < live.size() && (live[i] == ' ' || live[i] == '\t')) ++i;
  if (i >= live.size()) return -1;
  // For "DX P" the result is 3 and for "DXP" it is 2. A '*' is also returned as a target, so a
  // caller that wants a point must check for a letter.
  if (!IsLetter(live[i]) && live[i] != '*') return -1;
  return static_cast<int>(i);
}

DocumentIndex::DocumentIndex(const std::string& text) {
  size_t start = 0;
  // With <=, empty text still gives one empty line, and "a\n" gives two, "a" and "", so the place
  // after a last newline has a line of its own.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines_.push_back(std::move(line));
    if (end == text.size()) break;
    start = end + 1;
  }
  const int count = static_cast<int>(lines_.size());
  // The header, when the file begins with one.
  int first = 0;
  while (first < count && Trimmed(lines_[static_cast<size_t>(first)]).empty()) ++first;
  if (first < count && UpperText(Trimmed(lines_[static_cast<size_t>(first)])) == "VEKFILE") {
    // Without an EndOfHeader line the whole text counts as header and no line is scanned.
    headerEnd_ = count - 1;
    for (int i = first; i < count; ++i) {
      if (UpperText(Trimmed(lines_[static_cast<size_t>(i)])) == "ENDOFHEADER") {
        headerEnd_ = i;
        break;
      }
    }
  }
  // Comments, nested and over lines, blanked out of the live text.
  live_.resize(lines_.size());
  int depth = 0;
  int commentStart = 0;
  for (int i = 0; i < count; ++i) {
    std::string live = lines_[static_cast<size_t>(i)];
    if (i > headerEnd_) {
      for (char& ch : live) {
        if (ch == '[') {
          // Only the outermost bracket sets the start; in "[a [b] c]" the depth goes 1, 2, 1, 0
          // and the whole is one comment.
          if (depth++ == 0) commentStart = i;
          ch = ' ';
        } else if (depth > 0) {
          // A ']' outside a comment is left in the live text. A comment that closes on its
          // starting line is blanked but not recorded as a block.
          if (ch == ']' && --depth == 0 && i > commentStart) {
            comments_.push_back(CommentBlock{commentStart, i});
          }
          ch = ' ';
        }
      }
    }
    live_[static_cast<size_t>(i)] = live;
  }
  // A comment still open at the end of the text reaches to the last line.
  if (depth > 0 && count - 1 > commentStart)
    comments_.push_back(CommentBlock{commentStart, count - 1});
  for (int i = headerEnd_ + 1; i < count; ++i) ScanLine(i, live_[static_cast<size_t>(i)]);
  // Each N line closes the diagram before it; the last one has no successor and is closed here.
  if (!diagrams_.empty()) diagrams_.back().endLine = count - 1;
}

void DocumentIndex::ScanPointUses(int line, const std::string& live, size_t from) {
  for (size_t i = from; i + 1 < live.size(); ++i) {
    const char ch = live[i];
    if (ch != '.' && ch != '#') continue;
    // A mark counts only at the start of the line or after a blank, a comma or '(', which keeps
    // the '.' of "3.5" out.
    if (i > 0 && !IsBlank(live[i - 1]) && live[i - 1] != '(') continue;
    if (!IsLetter(live[i + 1])) continue;
    size_t end = i + 2;
    if (ch == '#') {
      if (end >= live.size() || (Upper(live[end]) != 'X' && Upper(live[end]) != 'Y')) continue;
      ++end;
    }
    // A further letter or digit means a longer word: ".P" is a use, ".PQ" is not.
    if (end < live.size() && std::isalnum(static_cast<unsigned char>(live[end]))) continue;
    points_.push_back(PointMention{Upper(live[i + 1]), RangeOf(line, i, end), false});
  }
}

void DocumentIndex::ScanLine(int line, const std::string& live) {
  const size_t col = live.find_first_not_of(" \t");
  if (col == std::string::npos) return;
  const char first = live[col];
  if (std::isdigit(static_cast<unsigned char>(first)) || first == '-' || first == '+' ||
      first == '.' || first == '#') {
    // The arguments of the command before go on here.
    if (!inMacro_ || Trimmed(live) != "M=") ScanPointUses(line, live, col);
    return;
  }
  size_t wordEnd = col;
  while (wordEnd < live.size() && live[wordEnd] != ' ' && live[wordEnd] != '\t') ++wordEnd;
  const char letter = Upper(first);
  commands_.push_back(
      CommandWord{letter, live.substr(col, wordEnd - col), RangeOf(line, col, wordEnd)});
  size_t start = 0;
  size_t end = 0;
  switch (letter) {
    case 'N': {
      // The diagram before ends on the line above this one.
      if (!diagrams_.empty()) diagrams_.back().endLine = line - 1;
      DiagramEntry entry;
      if (NextItem(live, col + 1, start, end)) {
        entry.label = live.substr(start, end - start);
        entry.labelRange = RangeOf(line, start, end);
      } else {
        // With no label the range falls on the N itself, so there is still something to point at.
        entry.labelRange = RangeOf(line, col, col + 1);
      }
      entry.endLine = line;
      diagrams_.push_back(entry);
      break;
    }
    case 'T': {
      // Captions come from the raw line, because the live text has bracketed parts blanked out.
      // Both have the same length, so `col` fits either.
      const std::string& raw = lines_[static_cast<size_t>(line)];
      if (col + 1 < live.size() && Upper(live[col + 1]) == 'B') {
        // Only the first caption of a diagram is kept, and one that stands before any N line is
        // dropped.
        if (!diagrams_.empty() && diagrams_.back().caption.empty() && col + 3 <= raw.size()) {
          diagrams_.back().caption = Trimmed(raw.substr(std::min(raw.size(), col + 3)));
        }
      } else {
        // TS and TC: a point, then text that is not read for points.
        size_t itemEnd = wordEnd;
        for (int item = 0; item < 2 && NextItem(live, itemEnd, start, end); ++item) {
          itemEnd = end;
          // A point such as ".P" is one item, a coordinate pair two: in "TS .P see .Q" the scan
          // ends after ".P", and ".Q" is plain text.
          if (live[start] == '.') break;
        }
        ScanPointUses(line, live.substr(0, itemEnd), wordEnd);
      }
      break;
    }
    case 'D': {
      const int target = PointTargetColumn(live);
      if (target >= 0 && IsLetter(live[static_cast<size_t>(target)])) {
        const auto at = static_cast<size_t>(target);
        points_.push_back(PointMention{Upper(live[at]), RangeOf(line, at, at + 1), true});
      }
      // The scan starts behind the target, or behind the command word when there is none, so the
      // arguments are still searched for uses.
      ScanPointUses(line, live, target >= 0 ? static_cast<size_t>(target) + 1 : wordEnd);
      break;
    }
    case 'M': {
      if (col + 1 < live.size() && live[col + 1] == '+') {
        if (col + 2 < live.size() && IsLetter(live[col + 2])) {
          macros_.push_back(
              MacroMention{Upper(live[col + 2]), RangeOf(line, col + 2, col + 3), true});
        }
        inMacro_ = true;
      } else if (col + 1 < live.size() && live[col + 1] == '=') {
        inMacro_ = false;
      } else if (col + 1 < live.size() && IsLetter(live[col + 1])) {
        macros_.push_back(
            MacroMention{Upper(live[col + 1]), RangeOf(line, col + 1, col + 2), false});
      }
      break;
    }
    case '>': {
      IncludeLine include;
      // `col` is a non-blank, so find_last_not_of always finds something here.
      include.range = RangeOf(line, col, live.find_last_not_of(" \t") + 1);
      size_t from = col + 1;
      if (from < live.size() && live[from] == '=') {
        include.currentFile = true;
        ++from;
      } else if (NextItem(live, from, start, end)) {
        include.name = live.substr(start, end - start);
        include.nameRange = RangeOf(line, start, end);
        from = end;
      }
      // "> parts leg" gives name "parts" and sub "leg"; ">= leg" gives only the sub.
      if (NextItem(live, from, start, end)) {
        include.sub = live.substr(start, end - start);
        include.subRange = RangeOf(line, start, end);
      }
      includes_.push_back(include);
      break;
    }
    case '<': {
      if (NextItem(live, col + 1, start, end)) {
        labels_.push_back(
            SubdiagramLabel{live.substr(start, end - start), RangeOf(line, start, end)});
      }
      break;
    }
    case '?':
    // What follows these is not searched for points, though the command word was recorded above.
    case ';':
      break;
    default:
      ScanPointUses(line, live, wordEnd);
      break;
  }
}

namespace {

template <typename Mention>
const Mention* MentionAt(const std::vector<Mention>& mentions, int line, int column) {
  for (const Mention& m : mentions) {
    // Contains accepts the column just past the end too, so a caret right behind a mention finds
    // it. Where two ranges touch, the one recorded first wins.
    if (m.range.Contains(line, column)) return &m;
  }
  return nullptr;
}

}  // namespace

const PointMention* DocumentIndex::PointAt(int line, int column) const {
  return MentionAt(points_, line, column);
}

const MacroMention* DocumentIndex::MacroAt(int line, int column) const {
  return MentionAt(macros_, line, column);
}

const IncludeLine* DocumentIndex::IncludeAt(int line, int column) const {
  return MentionAt(includes_, line, column);
}

const SubdiagramLabel* DocumentIndex::LabelAt(int line, int column) const {
  return MentionAt(labels_, line, column);
}

const CommandWord* DocumentIndex::CommandAt(int line, int column) const {
  for (const CommandWord& word : commands_) {
    // Both ends count, so the caret may stand anywhere in the word or right behind it.
    if (word.range.line == line && column >= word.range.start && column <= word.range.end) {
      return &word;
    }
  }
  return nullptr;
}

const PointMention* DocumentIndex::PointDefinitionFor(char letter, int line) const {
  const PointMention* before = nullptr;
  const PointMention* after = nullptr;
  for (const PointMention& m : points_) {
    if (!m.definition || m.letter != letter) continue;
    if (m.range.line < line) {
      before = &m;
    } else if (after == nullptr) {
      after = &m;
    }
  }
  return before != nullptr ? before : after;
}

std::vector<char> DocumentIndex::PointsBefore(int line) const {
  std::vector<char> letters;
  for (const PointMention& m : points_) {
    if (!m.definition || m.range.line >= line) continue;
    // A point that is defined again is listed once.
    if (std::find(letters.begin(), letters.end(), m.letter) == letters.end()) {
      letters.push_back(m.letter);
    }
  }
  std::sort(letters.begin(), letters.end());
  return letters;
}

std::string DocumentIndex::LiveText(int line) const {
  // A line out of range gives an empty string, as does any line of a default-constructed index.
  if (line < 0 || line >= static_cast<int>(live_.size())) return "";
  return live_[static_cast<size_t>(line)];
}

}  // namespace vek::lsp
