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

  /// Runs once: registers the module date and resets.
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

  void AddKeyword(const char* key);
  void DeleteKeyword(const char* key);
  int16_t IfKeyPresent(const char* key) const;

  CheckedString<kKeyListCapacity> ActiveKeys;
  int16_t IfLevel = 0;
  int16_t IfSelected[12] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  int16_t ElseSeen = 0;
  int16_t IfErrorCode = 0;
  CheckedString<255> IfErrorText;

 private:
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
  bool initialized_ = false;
};

/// out (capacity 30) = " " + key + " ", the key stripped of blanks first.
void MakeBKeyB(ProgIo& io, const char* key, char* out);

}  // namespace vek
