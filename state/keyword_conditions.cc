// Keyword conditions (module TzIfDef).
//
// The key list is one text: a blank, then every active keyword followed by a
// blank (" A B "), so a keyword is present exactly when " KEY " occurs in it.
// Conditions are a stack of selection flags indexed by nesting depth; entry 0
// (outside any condition) and entry 11 (one past the nesting limit) always
// select text.
#include "state/keyword_conditions.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "support/checked_string.h"
#include "support/prog_io.h"
#include "support/string_editing.h"

namespace vek {
namespace {

constexpr const char* kModule = "TzIfDef";
constexpr const char* kModuleDate = "19981119";
constexpr int kBKeyBCapacity = 30;
// Depth at which conditions are no longer evaluated: the entry just past the
// nesting limit. Deeper levels share it, so the table is never left.
constexpr int kUnevaluatedDepth = KeywordConditions::kMaxNestLevel + 1;

int SelectionIndex(int level) {
  if (level < 0) return 0;
  return level > kUnevaluatedDepth ? kUnevaluatedDepth : level;
}

// A heap copy of a text, sized to it, that the splitting operations may cut
// up. Out of memory here is as fatal as anywhere else in the program.
char* CopyForSplitting(ProgIo& io, const char* text, int& capacity) {
  int length = static_cast<int>(std::strlen(text));
  capacity = length > 0 ? length : 1;
  char* copy = AllocString(&io, capacity);
  if (copy == nullptr) io.StopProgram("Not enough memory for keyword text <%s>", text);
  StringCopy(&io, copy, capacity, text, 0);
  return copy;
}

// " key " of a keyword cut to its length limit, as it stands in the list.
CheckedString<kBKeyBCapacity> BKeyB(ProgIo& io, const char* key) {
  CheckedString<KeywordConditions::kKeywordLength> cut(key);
  StripBlanks(io, cut.data());
  CheckedString<kBKeyBCapacity> bKeyB;
  MakeBKeyB(io, cut.c_str(), bKeyB.data());
  return bKeyB;
}

}  // namespace

void MakeBKeyB(ProgIo& io, const char* key, char* out) {
  io.Trace(kModule, "MakeBKeyB", 1, trace_level::kIfDef, "<%s>", key);
  CheckedString<kDefaultCapacity> stripped(key);
  StripBlanks(io, stripped.data());
  StringCopy(&io, out, kBKeyBCapacity, " ", 0);
  StringCat(&io, out, kBKeyBCapacity, stripped.c_str(), 0);
  StringCat(&io, out, kBKeyBCapacity, " ", 0);
}

KeywordConditions::KeywordConditions(ProgIo& io) : ActiveKeys(" "), io_(io) {}

void KeywordConditions::Trace(const char* operation) const {
  io_.Trace(kModule, operation, 1, trace_level::kIfDef);
}

void KeywordConditions::Initialize() {
  Trace("InitializeTzIfDef");
  io_.CheckUpdate(kModuleDate);
  io_.Trace(kModule, "InitializeTzIfDef", 1, trace_level::kIfDef, "Compiled at %s %s", __DATE__,
            __TIME__);
  IfDefReset(0);
}

void KeywordConditions::SetError(int16_t code, const char* format, ...) {
  char text[kDefaultCapacity + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  IfErrorText.Set(&io_, text);
  IfErrorCode = code;
  io_.Trace(kModule, "SetError", 1, trace_level::kIfDef, "%d: %s", code, text);
}

int16_t KeywordConditions::IfDefReset(int atClose) {
  io_.Trace(kModule, "IfDefReset", 1, trace_level::kIfDef, "atClose=%d level=%d", atClose, IfLevel);
  IfErrorCode = 0;
  IfErrorText.Clear();
  if (IfLevel > 0) SetError(2, "IF still active on %sIfDef", atClose ? "Close" : "Reset");
  IfLevel = 0;
  ActiveKeys.Set(&io_, " ");
  IfSelected[0] = 1;
  IfSelected[kUnevaluatedDepth] = 1;
  return IfErrorCode;
}

int16_t KeywordConditions::IfDefSaysYes() const {
  Trace("IfDefSaysYes");
  return IfSelected[SelectionIndex(IfLevel)];
}

int16_t KeywordConditions::IfDefDirectiveCheck(const char* line) {
  io_.Trace(kModule, "IfDefDirectiveCheck", 1, trace_level::kIfDef, "<%s>", line);
  IfErrorText.Clear();
  IfErrorCode = 0;
  // A directive is one line of a description, so it fits a line buffer; the
  // keyword operations split their operands off this copy.
  CheckedString<kDefaultCapacity> copy(line != nullptr ? line : "");
  char* rest = copy.data();
  CheckedString<kDefaultCapacity> word;
  SplitString(io_, word.data(), word.kCapacity, rest, copy.kCapacity, " ");
  UpString(word.data());

  if (word == "IF" || word == "IFDEF") {
    IfKeyCheck(rest, 1);
  } else if (word == "IFNOT" || word == "IFNDEF") {
    IfKeyCheck(rest, 0);
  } else if (word == "ELSE") {
    IfKeyElse();
  } else if (word == "ENDIF" || word == "IFEND") {
    IfKeyEnd();
  } else if (word == "DEFINE" || word == "DEF") {
    IfKeyPlus(rest);
  } else if (word == "UNDEF") {
    IfKeyMinus(rest);
  } else if (word == "NOT") {
    IfKeyNot(rest);
  } else if (word == "COPY") {
    IfKeyCopy(rest);
  } else {
    SetError(1, "Directive not permitted: %s", word.c_str());
  }

  IfSelected[0] = 1;
  return IfErrorCode;
}

void KeywordConditions::SplitKeyword(char* out, char* text, int capacity) {
  io_.Trace(kModule, "SplitKeyword", 1, trace_level::kIfDef, "<%s>", text);
  SplitString(io_, out, kKeywordLength, text, capacity, " ");
  UpString(out);
  if (out[0] == '\0') SetError(4, "No keyword found");
}

void KeywordConditions::IfKeyCheck(char* rest, int wantPresent) {
  Trace("IfKeyCheck");
  CheckedString<kKeywordLength> key;
  SplitKeyword(key.data(), rest, 0);
  if (IfLevel < INT16_MAX) ++IfLevel;
  if (IfLevel <= kMaxNestLevel) {
    bool matches = (IfKeyPresent(key.c_str()) != 0) == (wantPresent != 0);
    IfSelected[IfLevel] = matches && IfSelected[IfLevel - 1];
  } else {
    // Past the limit the condition is not evaluated: the depth still counts
    // (so its ENDIF balances) and the text counts as selected.
    SetError(6, "Maximum nest level for IF is %d", kMaxNestLevel);
  }
  ElseSeen = 0;
}

void KeywordConditions::IfKeyElse() {
  Trace("IfKeyElse");
  if (IfLevel == 0) {
    SetError(3, "IF not (yet) active on ELSE");
    IfSelected[0] = 1;
    return;
  }
  if (ElseSeen) {
    SetError(7, "Second ELSE for same IF");
    return;
  }
  // An unevaluated condition beyond the limit selects both of its branches.
  if (IfLevel <= kMaxNestLevel) {
    IfSelected[IfLevel] = !IfSelected[IfLevel] && IfSelected[IfLevel - 1];
  }
  ElseSeen = 1;
}

void KeywordConditions::IfKeyEnd() {
  Trace("IfKeyEnd");
  if (IfLevel > 0) {
    --IfLevel;
  } else {
    SetError(3, "IF not (yet) active on ENDIF");
  }
  ElseSeen = 0;
}

void KeywordConditions::IfKeyPlus(char* rest) {
  Trace("IfKeyPlus");
  CheckedString<kKeywordLength> key;
  SplitKeyword(key.data(), rest, 0);
  if (IfDefSaysYes()) AddKeyword(key.c_str());
}

void KeywordConditions::IfKeyMinus(char* rest) {
  Trace("IfKeyMinus");
  CheckedString<kKeywordLength> key;
  SplitKeyword(key.data(), rest, 0);
  if (IfDefSaysYes()) DeleteKeyword(key.c_str());
}

void KeywordConditions::IfKeyNot(char* rest) {
  Trace("IfKeyNot");
  CheckedString<kKeywordLength> key;
  SplitKeyword(key.data(), rest, 0);
  if (!IfDefSaysYes()) return;
  if (IfKeyPresent(key.c_str())) {
    DeleteKeyword(key.c_str());
  } else {
    AddKeyword(key.c_str());
  }
}

void KeywordConditions::IfKeyCopy(char* rest) {
  Trace("IfKeyCopy");
  CheckedString<kKeywordLength> source;
  CheckedString<kKeywordLength> target;
  SplitKeyword(source.data(), rest, 0);
  SplitKeyword(target.data(), rest, 0);
  if (!IfDefSaysYes()) return;
  if (IfKeyPresent(source.c_str())) {
    AddKeyword(target.c_str());
  } else {
    DeleteKeyword(target.c_str());
  }
}

void KeywordConditions::AddKeyword(const char* key) {
  io_.Trace(kModule, "AddKeyword", 1, trace_level::kIfDef, "<%s>", key);
  // A keyword is at most kKeywordLength characters; the list holds it cut.
  CheckedString<kKeywordLength> cut(key);
  StripBlanks(io_, cut.data());
  if (cut.empty() || IfKeyPresent(cut.c_str())) return;
  CheckedString<kBKeyBCapacity> bKeyB = BKeyB(io_, cut.c_str());
  if (ActiveKeys.size() + bKeyB.size() < kKeyListCapacity) {
    ActiveKeys.Append(&io_, cut.c_str());
    ActiveKeys.Append(&io_, " ");
  } else {
    SetError(5, "Active keyword list too long: can't add keyword (%s)", cut.c_str());
  }
}

void KeywordConditions::DeleteKeyword(const char* key) {
  io_.Trace(kModule, "DeleteKeyword", 1, trace_level::kIfDef, "<%s>", key);
  CheckedString<kBKeyBCapacity> bKeyB = BKeyB(io_, key);
  if (bKeyB.size() <= 2) return;  // an empty key is never in the list
  const char* found = std::strstr(ActiveKeys.c_str(), bKeyB.c_str());
  if (found == nullptr) return;
  // Removing the leading blank and the key leaves the trailing blank as the
  // leading blank of the next entry, so the list keeps its form.
  auto start = static_cast<int16_t>(found - ActiveKeys.c_str());
  DelChars(io_, ActiveKeys.data(), start, static_cast<int16_t>(bKeyB.size() - 1));
}

int16_t KeywordConditions::IfKeyPresent(const char* key) const {
  io_.Trace(kModule, "IfKeyPresent", 1, trace_level::kIfDef, "<%s>", key);
  CheckedString<kBKeyBCapacity> bKeyB = BKeyB(io_, key);
  if (bKeyB.size() <= 2) return 0;
  return std::strstr(ActiveKeys.c_str(), bKeyB.c_str()) != nullptr;
}

int16_t KeywordConditions::IfDefAddKeys(const char* text) {
  io_.Trace(kModule, "IfDefAddKeys", 1, trace_level::kIfDef, "<%s>", text);
  return ForEachKeyword(text, &KeywordConditions::AddKeyword);
}

int16_t KeywordConditions::IfDefDeleteKeys(const char* text) {
  io_.Trace(kModule, "IfDefDeleteKeys", 1, trace_level::kIfDef, "<%s>", text);
  return ForEachKeyword(text, &KeywordConditions::DeleteKeyword);
}

int16_t KeywordConditions::ForEachKeyword(const char* text,
                                          void (KeywordConditions::*action)(const char*)) {
  IfErrorCode = 0;
  IfErrorText.Clear();
  int capacity = 0;
  char* rest = CopyForSplitting(io_, text != nullptr ? text : "", capacity);
  while (rest[0] != '\0') {
    CheckedString<kKeywordLength> key;
    SplitKeyword(key.data(), rest, capacity);
    (this->*action)(key.c_str());
  }
  FreeString(rest);
  return IfErrorCode;
}

KeywordConditions::Saved KeywordConditions::Save() const {
  Saved saved;
  saved.keys.Set(&io_, ActiveKeys.c_str());
  saved.level = IfLevel;
  saved.elseSeen = ElseSeen;
  std::copy(std::begin(IfSelected), std::end(IfSelected), saved.selected);
  return saved;
}

void KeywordConditions::BeginNested() {
  IfLevel = 0;
  ElseSeen = 0;
}

void KeywordConditions::Restore(const Saved& saved) {
  IfDefReset(0);
  IfDefAddKeys(saved.keys.c_str());
  IfLevel = saved.level;
  ElseSeen = saved.elseSeen;
  std::copy(std::begin(saved.selected), std::end(saved.selected), IfSelected);
}

}  // namespace vek
