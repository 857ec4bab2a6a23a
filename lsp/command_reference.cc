/*
 * Turns the man page source in kVekManPage into command sections and answers lookups from them.
 * One pass over the page's lines builds the sections with their forms, and the result stays in a
 * static vector that both the section lookup and the snippet list read. Matching a typed word and
 * making snippets both split a form's text at its commas, because one form can hold several
 * alternatives. Pointers from the section lookup point into that vector, which does not change
 * once built.
 */
#include "lsp/command_reference.h"

#include <cctype>
#include <sstream>

// Must end in a NUL byte: CommandReference turns it into a std::string without giving a length.
extern const char kVekManPage[];

namespace vek::lsp {

namespace {

struct Escape {
  const char* from;
  const char* to;
};

// The escapes vek(5) uses, longest first where one begins another.
constexpr Escape kEscapes[] = {
    {"\\(em", "\u2014"}, {"\\(en", "\u2013"}, {"\\(+-", "\u00b1"}, {"\\(mu", "\u00d7"},
    {"\\(aq", "'"},      {"\\fR", ""},        {"\\fP", ""},        {"\\fI", ""},
    {"\\fB", ""},        {"\\-", "-"},        {"\\e", "\\"},       {"\\&", ""},
    {"\\|", ""},         {"\\c", ""},         {"\\ ", " "},
};

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    bool matched = false;
    if (text[i] == '\\') {
      for (const Escape& e : kEscapes) {
        const std::string from = e.from;
        if (text.compare(i, from.size(), from) == 0) {
          out += e.to;
          i += from.size();
          matched = true;
          break;
        }
      }
    }
    // An escape that is not in the table ends up here and keeps its backslash; copying byte by
    // byte leaves UTF-8 text as it was.
    if (!matched) out += text[i++];
  }
  return out;
}

// A macro line's arguments, quotes honoured.
std::vector<std::string> MacroArguments(const std::string& rest) {
  std::vector<std::string> args;
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && rest[i] == ' ') ++i;
    if (i == rest.size()) break;
    std::string arg;
    if (rest[i] == '"') {
      // A quoted argument may hold spaces and may be empty; without a closing quote it runs to the
      // end of the line.
      ++i;
      while (i < rest.size() && rest[i] != '"') arg += rest[i++];
      if (i < rest.size()) ++i;
    } else {
      while (i < rest.size() && rest[i] != ' ') arg += rest[i++];
    }
    args.push_back(arg);
  }
  return args;
}

bool IsFontMacro(const std::string& name) {
  static const char* const kNames[] = {"B", "I", "BI", "BR", "IR", "RB", "RI", "IB", "SM"};
  for (const char* n : kNames) {
    if (name == n) return true;
  }
  return false;
}

std::string Collapse(const std::string& text) {
  std::string out;
  for (char ch : text) {
    // The test on an empty `out` trims the front, the test on its last character folds runs. Only
    // ' ' counts, so tabs stay.
    if (ch == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += ch;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Joins a paragraph's pieces: a word of punctuation sticks to the one before.
void AppendText(std::string& paragraph, const std::string& piece) {
  if (piece.empty()) return;
  // "the point" followed by ", then" gives "the point, then"; other pieces get a space before
  // them.
  const bool sticks = std::string(",.;:)").find(piece[0]) != std::string::npos;
  if (!paragraph.empty() && !sticks) paragraph += ' ';
  paragraph += piece;
}

// An argument form turned into snippet placeholders after its command word.
CommandSnippet SnippetOf(const std::string& alternative, const std::string& title) {
  CommandSnippet item;
  std::istringstream words(alternative);
  words >> item.label;
  item.snippet = item.label;
  item.detail = title + ": " + alternative;
  int index = 1;
  for (std::string word; words >> word;) {
    // The first word that starts with '[' or is "..." ends the snippet, so the optional arguments
    // and whatever follows them are left for the user to type.
    if (word.front() == '[' || word == "...") break;
    std::string placeholder;
    for (char ch : word) {
      // These three characters have a meaning inside a snippet placeholder, so they are dropped
      // instead of escaped.
      if (ch != '$' && ch != '}' && ch != '\\') placeholder += ch;
    }
    // "D* P p n" becomes "D* ${1:P} ${2:p} ${3:n}".
    item.snippet += " ${" + std::to_string(index++) + ":" + placeholder + "}";
  }
  return item;
}

}  // namespace

std::string PlainManText(const std::string& line) {
  if (line.empty() || line[0] != '.') return Collapse(Unescape(line));
  const size_t space = line.find(' ');
  const std::string name =
      line.substr(1, space == std::string::npos ? std::string::npos : space - 1);
  // Other requests yield an empty string, which AppendText ignores, so layout macros leave no
  // trace in a paragraph.
  if (!IsFontMacro(name)) return "";
  const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
  std::string text;
  // Alternating fonts join their arguments; .B and .I separate them.
  const bool alternating = name.size() == 2;
  for (const std::string& arg : MacroArguments(rest)) {
    if (!alternating && !text.empty()) text += ' ';
    text += arg;
  }
  return Collapse(Unescape(text));
}

// Works as a small state machine: `section` and `form` say where the next text line goes, and
// while `section` is null the lines are skipped.
std::vector<CommandSection> ParseCommandSections(const std::string& page) {
  std::vector<CommandSection> sections;
  std::istringstream lines(page);
  CommandSection* section = nullptr;
  CommandForm* form = nullptr;
  bool expectForm = false;
  bool inExample = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(".SH", 0) == 0) {
      section = nullptr;
      form = nullptr;
      continue;
    }
    if (line.rfind(".SS ", 0) == 0) {
      const std::string title = PlainManText(Unescape(line.substr(4)));
      std::string heading = Unescape(line.substr(4));
      if (!heading.empty() && heading.front() == '"') heading.erase(0, 1);
      if (!heading.empty() && heading.back() == '"') heading.pop_back();
      const size_t dash = heading.find(" \u2014 ");
      section = nullptr;
      form = nullptr;
      // Only a heading with a single byte before the dash opens a command section: "D \(em points"
      // gives dash 1, letter 'D' and title "points". After other headings `section` stays null and
      // their text is passed over.
      if (dash == 1) {
        sections.push_back(
            CommandSection{static_cast<char>(std::toupper(static_cast<unsigned char>(heading[0]))),
                           heading.substr(dash + std::string(" \u2014 ").size()),
                           "",
                           {}});
        // Growing the vector can move its elements, so the pointer is taken anew after the push;
        // `form`, which pointed into an earlier section, was cleared above.
        section = &sections.back();
      }
      continue;
    }
    if (section == nullptr) continue;
    if (line == ".EX") {
      inExample = true;
      continue;
    }
    if (line == ".EE") {
      inExample = false;
      continue;
    }
    if (inExample) continue;
    if (line == ".TP") {
      // The line after .TP is the form itself, and the lines after that are its meaning.
      expectForm = true;
      form = nullptr;
      continue;
    }
    if (line == ".PP" || line == ".RS" || line == ".RE") {
      // Text from here on belongs to the section again, not to the last form.
      form = nullptr;
      continue;
    }
    const std::string text = PlainManText(line);
    if (expectForm) {
      section->forms.push_back(CommandForm{text, ""});
      form = &section->forms.back();
      expectForm = false;
    } else if (form != nullptr) {
      AppendText(form->meaning, text);
    } else {
      AppendText(section->text, text);
    }
  }
  return sections;
}

const std::vector<CommandSection>& CommandReference() {
  // Parsed on the first call and kept, so later calls cost nothing and pointers into the sections
  // stay good.
  static const std::vector<CommandSection> sections = ParseCommandSections(kVekManPage);
  return sections;
}

const CommandSection* FindCommandSection(char letter) {
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  for (const CommandSection& section : CommandReference()) {
    if (section.letter == upper) return &section;
  }
  return nullptr;
}

std::vector<const CommandForm*> FormsFor(const CommandSection& section, const std::string& word) {
  std::string upper;
  for (char ch : word) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // How many letters of `upper` one alternative of the form spells.
  auto matched = [&](const CommandForm& form) {
    // The result is the best count over the form's alternatives, 0 when none qualifies.
    size_t best = 0;
    std::istringstream alternatives(form.form);
    for (std::string alternative; std::getline(alternatives, alternative, ',');) {
      size_t start = alternative.find_first_not_of(' ');
      if (start == std::string::npos) continue;
      size_t n = 0;
      while (n < upper.size() && start + n < alternative.size() &&
             alternative[start + n] == upper[n]) {
        ++n;
      }
      // The letter alone counts only when the form has no sub-command.
      const size_t end = alternative.find(' ', start);
      const size_t wordLength = (end == std::string::npos ? alternative.size() : end) - start;
      // For the word "DX", the alternative "D* P" agrees in one letter of two and does not count,
      // while "DX P" scores 2. For the word "D", "D P" scores 1 because its whole command word is
      // spelled.
      if (n == wordLength || (n > 1 && n <= wordLength)) best = std::max(best, n);
    }
    return best;
  };
  size_t longest = 0;
  for (const CommandForm& form : section.forms) longest = std::max(longest, matched(form));
  std::vector<const CommandForm*> found;
  for (const CommandForm& form : section.forms) {
    // Only the forms that tie for the longest match are kept, in the page's order. The pointers
    // are into `section`, which must outlive them.
    if (longest > 0 && matched(form) == longest) found.push_back(&form);
  }
  if (found.empty()) {
    for (const CommandForm& form : section.forms) found.push_back(&form);
  }
  return found;
}

std::vector<CommandSnippet> CommandSnippets() {
  std::vector<CommandSnippet> snippets;
  for (const CommandSection& section : CommandReference()) {
    for (const CommandForm& form : section.forms) {
      std::istringstream alternatives(form.form);
      for (std::string alternative; std::getline(alternatives, alternative, ',');) {
        const size_t start = alternative.find_first_not_of(' ');
        if (start == std::string::npos) continue;
        alternative.erase(0, start);
        // A piece after a comma that does not begin with the section's letter is no alternative
        // command, so it gives no snippet.
        if (std::toupper(static_cast<unsigned char>(alternative[0])) != section.letter) continue;
        snippets.push_back(SnippetOf(alternative, section.title));
      }
    }
  }
  return snippets;
}

}  // namespace vek::lsp
