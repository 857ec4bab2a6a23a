// What the language server knows of a description's text without running
// it: where each command, point, macro, include, subdiagram label, diagram
// and comment stands. The reader's rules are followed as far as an editor
// needs them (comments in brackets, nested and over lines; the header up
// to EndOfHeader; a D command's target after its operation letters).
// Columns count bytes from 0; the server converts them for the client.
#pragma once

#include <string>
#include <vector>

namespace vek::lsp {

struct TextRange {
  int line = 0;   ///< from 0
  int start = 0;  ///< first byte
  int end = 0;    ///< one past the last byte
  bool Contains(int atLine, int column) const {
    return atLine == line && column >= start && column <= end;
  }
};

/// A point letter where it is defined (D) or used (.P, #PX, #PY).
struct PointMention {
  char letter = 'A';
  TextRange range;
  bool definition = false;
};

/// A macro letter where it is recorded (M+X) or run (MX).
struct MacroMention {
  char letter = 'A';
  TextRange range;
  bool definition = false;
};

/// An include line: `> name [sub]`, or `>= sub` for the current file.
struct IncludeLine {
  TextRange range;      ///< the whole line's text
  TextRange nameRange;  ///< the file name as written (empty for >=)
  std::string name;     ///< as written, without the extension
  std::string sub;      ///< the subdiagram asked for, or empty
  TextRange subRange;
  bool currentFile = false;
};

/// A subdiagram's start, `<label`.
struct SubdiagramLabel {
  std::string name;
  TextRange range;
};

/// One diagram: its N line, label and first caption, up to the next N.
struct DiagramEntry {
  std::string label;
  std::string caption;
  TextRange labelRange;
  int endLine = 0;
};

/// A command's first letters: its command letter and what follows it up to
/// the first blank (e.g. "LV", "DXM").
struct CommandWord {
  char letter = ' ';
  std::string word;
  TextRange range;
};

/// A comment over more than one line.
struct CommentBlock {
  int startLine = 0;
  int endLine = 0;
};

class DocumentIndex {
 public:
  DocumentIndex() = default;
  explicit DocumentIndex(const std::string& text);

  const std::vector<std::string>& lines() const { return lines_; }
  /// The header's last line (EndOfHeader), -1 when there is none.
  int headerEnd() const { return headerEnd_; }
  const std::vector<PointMention>& points() const { return points_; }
  const std::vector<MacroMention>& macros() const { return macros_; }
  const std::vector<IncludeLine>& includes() const { return includes_; }
  const std::vector<SubdiagramLabel>& labels() const { return labels_; }
  const std::vector<DiagramEntry>& diagrams() const { return diagrams_; }
  const std::vector<CommandWord>& commands() const { return commands_; }
  const std::vector<CommentBlock>& comments() const { return comments_; }

  /// The point mention at a position, null when there is none.
  const PointMention* PointAt(int line, int column) const;
  const MacroMention* MacroAt(int line, int column) const;
  const IncludeLine* IncludeAt(int line, int column) const;
  const SubdiagramLabel* LabelAt(int line, int column) const;
  /// The command word whose first letter stands at the position.
  const CommandWord* CommandAt(int line, int column) const;
  /// The definition of `letter` that holds at `line`: the last one before
  /// it in the text, else the first after it; null when none.
  const PointMention* PointDefinitionFor(char letter, int line) const;
  /// The points defined before `line` in the diagram that holds it.
  std::vector<char> PointsBefore(int line) const;
  /// The bytes of `line` outside comments, blanks in their place.
  std::string LiveText(int line) const;

 private:
  void ScanLine(int line, const std::string& live);
  void ScanPointUses(int line, const std::string& live, size_t from);

  std::vector<std::string> lines_;
  std::vector<std::string> live_;
  int headerEnd_ = -1;
  std::vector<PointMention> points_;
  std::vector<MacroMention> macros_;
  std::vector<IncludeLine> includes_;
  std::vector<SubdiagramLabel> labels_;
  std::vector<DiagramEntry> diagrams_;
  std::vector<CommandWord> commands_;
  std::vector<CommentBlock> comments_;
  bool inMacro_ = false;
};

/// Where the D command on a line (its live text) names its target: the
/// column of the letter (or *), -1 when the line is no D command with one.
int PointTargetColumn(const std::string& live);

}  // namespace vek::lsp
