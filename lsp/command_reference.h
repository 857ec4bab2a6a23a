// The commands of the description language as the reference page vek(5)
// describes them. The page's source is compiled into the server
// (cmake/embed_text.cmake) and read here, so that hover and completion say
// what the manual says, from the one text.
#pragma once

#include <string>
#include <vector>

namespace vek::lsp {

/// One form of a command and what it does, as plain text.
struct CommandForm {
  std::string form;     ///< e.g. "D* P p n, D/ P p n"
  std::string meaning;  ///< the paragraph that explains it
};

/// One command letter's section of the page.
struct CommandSection {
  char letter = ' ';
  std::string title;  ///< e.g. "points"
  std::string text;   ///< the section's text before its first form
  std::vector<CommandForm> forms;
};

/// One form as a completion: the label ("LV"), its snippet ("LV ${1:p0} ${2:p1}").
struct CommandSnippet {
  std::string label;
  std::string snippet;
  std::string detail;  ///< the section's title and the form
};

/// Reads the command sections out of a page in the man macros.
std::vector<CommandSection> ParseCommandSections(const std::string& page);

/// The sections of the built-in vek(5) page, read once.
const std::vector<CommandSection>& CommandReference();

/// The section of `letter` (upper-cased), null when the page has none.
const CommandSection* FindCommandSection(char letter);

/// The forms of `section` that begin with `word` (a command and its
/// sub-command letters, e.g. "DX"), the longest match first; all forms
/// when none begins with more than the letter.
std::vector<const CommandForm*> FormsFor(const CommandSection& section, const std::string& word);

/// Every form alternative as a snippet, in the page's order.
std::vector<CommandSnippet> CommandSnippets();

/// A groff text line (macro or plain) as plain text: fonts dropped, the
/// escapes the page uses turned into their characters.
std::string PlainManText(const std::string& line);

}  // namespace vek::lsp
