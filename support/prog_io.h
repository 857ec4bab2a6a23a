// The program frame (module TzProgIo): run options read from the command
// line and the environment, the trace file, console messages, the fatal
// stop, and the program's identity with its header and trailer lines.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "support/checked_string.h"

namespace vek {

/// Thrown to end the program through the normal exit path: main catches it
/// and returns `status`. The fatal stop uses 255; the converter's error limit 1.
struct ProgramExit {
  int status;
};

/// The fatal stop "Not enough memory" of a program whose own state could
/// not be made; returns the status 255. For the programs' outermost frame.
int StopForLackOfMemory(std::FILE* out, const char* programName);

/// The name this library traces under.
inline constexpr char kProgIoModule[] = "TzProgIo";

/// printf into a std::string, without a length limit.
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatStringV(const char* format, std::va_list args)
    __attribute__((format(printf, 1, 0)));

/// Trace level of each module (a record is written when TraceLevel reaches it).
namespace trace_level {
constexpr int kMain = 1;
constexpr int kLanguage = 4;  // VekLglbl, VekLfile, VekLcmnd, VekLdraw
constexpr int kDevice = 5;    // VekLproc, VekLxint, VekLpost, VekLxpst
constexpr int kIfDef = 7;
constexpr int kReadLn = 8;
constexpr int kProgIo = 9;
}  // namespace trace_level

/// State of the support library for one program run. A test makes a fresh
/// one; the console streams and the environment lookup can be replaced.
class ProgIo {
 public:
  ProgIo();
  ~ProgIo();
  ProgIo(const ProgIo&) = delete;
  ProgIo& operator=(const ProgIo&) = delete;

  /// Reads the run switches and the environment; once per program.
  void Initialize(const char* name, const char* date, const char* version, int argc,
                  const char* const* argv);
  bool initialized() const { return initialized_ != 0; }

  /// Writes one trace record when `level` reaches TraceLevel. A zero
  /// `initializedFlag` is the fatal stop "%s.%s not Initialized".
  /// Nearly every call is below the trace level, so the level is decided
  /// first, before anything is formatted.
  void Trace(const char* module, const char* operation, int initializedFlag, int level) {
    if (initializedFlag != 0 && !Tracing(level < 1 ? 1 : level)) return;
    WriteTrace(module, operation, initializedFlag, level, nullptr, nullptr);
  }
  /// The same with a message after the operation.
  void Trace(const char* module, const char* operation, int initializedFlag, int level,
             const char* format, ...) __attribute__((format(printf, 6, 7)));
  /// True when a record of this level would be written.
  bool Tracing(int level) const { return traceEnabled_ && level <= TraceLevel; }

  /// Console message on standard output (and standard error in batch mode).
  void PrintMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void PrintMessageV(const char* format, std::va_list args) __attribute__((format(printf, 2, 0)));
  /// The fatal stop: banner, reason, exit status 255. Does not return.
  [[noreturn]] void StopProgram(const char* format, ...) __attribute__((format(printf, 2, 3)));

  /// Environment lookup of the upper-cased name; "" when not set.
  std::string GetSymbol(const char* name) const;
  /// The environment variable `name` as spelt: through the getenv seam when
  /// one is set, else from the process; null when not set.
  const char* Environment(const char* name) const;
  /// 0 switches the non-ASCII content test off; returns NonAsciiCheckOff.
  int CheckNonAscii(int check);
  /// Keeps the newest eight-digit module date.
  void CheckUpdate(const char* date);
  /// The header line: name, version, newest date, underscores, 79 columns.
  const char* ProgramHeaderString();
  void ProgramHeader(std::FILE* stream);
  void ProgramTrailer(std::FILE* stream);

  // Run options; public because the modules that use them read them directly.
  int16_t TraceLevel = 0;
  int16_t BatchMode = 0;
  int16_t TestMode = 0;
  int16_t CheckAllStrings = 0;
  int16_t NonAsciiCheckOff = 0;
  int16_t QuitRequested = 0;
  /// 0 after -no-error-lines: no "FILE:LINE:COLUMN: error:" lines on err.
  int16_t ErrorLines = 1;
  char AlarmCharacter = '\a';

  CheckedString<20> ProgramName;
  CheckedString<20> ProgramVersion;
  CheckedString<20> NewestDate;

  // Seams: console streams and the environment.
  std::FILE* out = stdout;
  std::FILE* err = stderr;
  std::FILE* in = stdin;
  std::function<const char*(const char*)> getenv;

 private:
  void OpenTraceFile();
  void TraceFileFailed();
  /// The record itself; without `format` it has no message.
  void WriteTrace(const char* module, const char* operation, int initializedFlag, int level,
                  const char* format, std::va_list* args);

  int16_t initialized_ = 0;
  int16_t traceEnabled_ = 1;
  std::FILE* traceFile_ = nullptr;
  std::string traceFileName_;
  CheckedString<255> headerLine_;
};

}  // namespace vek
