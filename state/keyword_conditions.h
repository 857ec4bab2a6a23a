// Keyword conditions (module TzIfDef): a list of active keywords and a stack
// of conditions, driven by "?" directive lines such as ?IFDEF DUTCH, ?ELSE,
// ?IFEND. Errors come back as a code 1..7 with a text; nothing stops the run.
#pragma once

#include <cstdint>

#include "support/checked_string.h"

namespace vek {

class ProgIo;

class KeywordConditions {
 public:
  static constexpr int kMaxNestLevel = 10;
  static constexpr int kKeyListCapacity = 528;
  static constexpr int kKeywordLength = 20;

  explicit KeywordConditions(ProgIo& io);

  /// At start-up: registers the module date and resets.
  void Initialize();
  /// Ends all conditions and empties the key list (error 2 when one was open).
  int16_t IfDefReset(int atClose);
  /// Executes one directive line (the text after "?", stripped).
  int16_t IfDefDirectiveCheck(const char* line);
  /// Whether text is selected at the current depth.
  int16_t IfDefSaysYes() const;
  int16_t IfDefAddKeys(const char* text);
  int16_t IfDefDeleteKeys(const char* text);
  const char* IfDefKeyString() const { return ActiveKeys.c_str(); }
  const char* IfDefErrorMessage() const { return IfErrorText.c_str(); }

  /// What a nested file (an include or a macro run) must not change for
  /// its caller: the active keys and the open conditions.
  struct Saved {
    CheckedString<kKeyListCapacity> keys;
    int16_t level = 0;
    int16_t elseSeen = 0;
    int16_t selected[12] = {};
  };
  Saved Save() const;
  /// A nested file starts at condition depth 0, so that an include or macro
  /// inside an ?IFDEF block neither closes the caller's condition when it
  /// ends nor sees its own unbalanced conditions blamed on the caller.
  void BeginNested();
  /// The caller's keys (none of those the nested file defined) and its
  /// open conditions.
  void Restore(const Saved& saved);

  void AddKeyword(const char* key);
  void DeleteKeyword(const char* key);
  int16_t IfKeyPresent(const char* key) const;

  /// How many conditions are open.
  int16_t IfDefLevel() const { return IfLevel; }

  CheckedString<kKeyListCapacity> ActiveKeys;
  int16_t IfErrorCode = 0;
  CheckedString<255> IfErrorText;

 private:
  // The condition stack: depth, whether text is selected at each depth
  // (index 11 stands for every depth beyond the limit) and the ELSE flag.
  int16_t IfLevel = 0;
  int16_t IfSelected[12] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  int16_t ElseSeen = 0;

  void SetError(int16_t code, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void SplitKeyword(char* out, char* text, int capacity);
  /// Clears the error, then applies action to each keyword of a blank
  /// separated text in turn; returns the error code.
  int16_t ForEachKeyword(const char* text, void (KeywordConditions::*action)(const char*));
  void IfKeyCheck(char* rest, int wantPresent);
  void IfKeyElse();
  void IfKeyEnd();
  void IfKeyPlus(char* rest);
  void IfKeyMinus(char* rest);
  void IfKeyNot(char* rest);
  void IfKeyCopy(char* rest);
  void Trace(const char* operation) const;

  ProgIo& io_;
};

/// out (capacity 30) = " " + key + " ", the key stripped of blanks first.
void MakeBKeyB(ProgIo& io, const char* key, char* out);

}  // namespace vek
