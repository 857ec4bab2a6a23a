// The program frame of module TzProgIo: run switches, the trace file, console
// messages, the fatal stop and the program's header and trailer lines.
#include "support/prog_io.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "support/own_files.h"
#include "support/string_editing.h"

namespace vek {
namespace {

constexpr char kModuleDate[] = "19990824";
constexpr char kDefaultTraceFile[] = "trace.tmp";
constexpr int kHeaderWidth = 79;
// The trailer's name and underscores fill this many columns before " Ready ".
constexpr int kTrailerNameWidth = 38;

struct RunSwitch {
  const char* argument;  // as written after lower-casing
  int16_t ProgIo::*option;
  int16_t value;
};

// Initialize compares each lower-cased argument with the whole table and stores the value through
// the member pointer. Matches are exact, so entries must be in lower case, and of two switches for
// one option the later on the command line wins: "-trace2 -trace5" leaves TraceLevel at 5.
constexpr RunSwitch kRunSwitches[] = {
    {"-trace", &ProgIo::TraceLevel, 1},
    {"-trace2", &ProgIo::TraceLevel, 2},
    {"-trace3", &ProgIo::TraceLevel, 3},
    {"-trace4", &ProgIo::TraceLevel, 4},
    {"-trace5", &ProgIo::TraceLevel, 5},
    {"-trace6", &ProgIo::TraceLevel, 6},
    {"-trace7", &ProgIo::TraceLevel, 7},
    {"-trace8", &ProgIo::TraceLevel, 8},
    {"-trace9", &ProgIo::TraceLevel, 9},
    {"-testmode", &ProgIo::TestMode, 1},
    {"-batch", &ProgIo::BatchMode, 1},
    {"-checkstrings", &ProgIo::CheckAllStrings, 1},
    {"-checkstring", &ProgIo::CheckAllStrings, 1},
    {"-no-error-lines", &ProgIo::ErrorLines, 0},
};

}  // namespace

// Formats twice: the first pass only measures, the second writes. The first pass uses up its
// argument list, hence the copy. An empty result and a formatting error both give an empty string.
std::string FormatStringV(const char* format, std::va_list args) {
  std::va_list sizing;
  va_copy(sizing, args);
  const int length = std::vsnprintf(nullptr, 0, format, sizing);
  va_end(sizing);
  if (length <= 0) return std::string();
  std::string text(static_cast<size_t>(length), '\0');
  // The size passed counts the terminating NUL, which lands on the string's own terminator.
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  return text;
}

std::string FormatString(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string text = FormatStringV(format, args);
  va_end(args);
  return text;
}

ProgIo::ProgIo() = default;

ProgIo::~ProgIo() {
  if (traceFile_ != nullptr) std::fclose(traceFile_);
}

void ProgIo::Initialize(const char* name, const char* date, const char* version, int argc,
                        const char* const* argv) {
  // Set before anything else, because Trace takes a zero flag as the fatal stop and is called
  // further down with this one.
  initialized_ = 1;

  AlarmCharacter = '\a';
  // BATCH counts in any letter case, so "yes" turns batch mode on; another value or none leaves it
  // off until a "-batch" switch is met.
  CheckedString<255> batch(GetSymbol("BATCH").c_str());
  UpString(batch.data());
  BatchMode = batch == "YES" ? 1 : 0;
  TestMode = 0;
  CheckAllStrings = 0;
  NonAsciiCheckOff = 0;
  // Below every level a record can have, since levels under 1 are raised to 1; without a trace
  // switch nothing is written and no file is made.
  TraceLevel = -1;
  ErrorLines = 1;

  for (int i = 1; i < argc; ++i) {
    if (argv[i] == nullptr || argv[i][0] == '\0') continue;
    // What follows "--" are file names, not switches.
    if (std::strcmp(argv[i], "--") == 0) break;
    CheckedString<255> argument(argv[i]);
    LowString(argument.data());
    for (const RunSwitch& runSwitch : kRunSwitches) {
      if (argument == runSwitch.argument) this->*runSwitch.option = runSwitch.value;
    }
  }
  // Decided after the switches, as either BATCH or "-batch" may have set BatchMode.
  if (BatchMode != 0) AlarmCharacter = ' ';

  if (traceEnabled_ != 0 && TraceLevel > 0) {
    Trace(kProgIoModule, "InitializeTzProgIo", initialized_, 1, "Compiled at %s %s", __DATE__,
          __TIME__);
    // The record above opens the file on first use, and that can fail, so the pointer is tested
    // before the arguments are listed.
    if (traceFile_ != nullptr) {
      for (int i = 0; i < argc; ++i) {
        if (argv[i] != nullptr) std::fprintf(traceFile_, "   ARGV %d : %s\n", i, argv[i]);
      }
      std::fflush(traceFile_);
    }
  }

  ProgramName.Set(this, name);
  ProgramVersion.Set(this, version);
  NewestDate.Set(this, kModuleDate);
  // Eight-digit dates with the year first sort as text in order of time, so strcmp finds the newer
  // one: "20010105" replaces "19990824".
  if (std::strcmp(date, NewestDate.c_str()) > 0) NewestDate.Set(this, date);
  QuitRequested = 0;
}

void ProgIo::Trace(const char* module, const char* operation, int initializedFlag, int level,
                   const char* format, ...) {
  // A zero flag passes this test at any level, so that WriteTrace can make the fatal stop even
  // when tracing is off.
  if (initializedFlag != 0 && !Tracing(level < 1 ? 1 : level)) return;
  std::va_list args;
  va_start(args, format);
  WriteTrace(module, operation, initializedFlag, level, format, &args);
  va_end(args);
}

void ProgIo::WriteTrace(const char* module, const char* operation, int initializedFlag,
                        int level, const char* format, std::va_list* args) {
  if (initializedFlag == 0) {
    // Only the operation's first word goes into the message.
    const size_t nameLength = std::strcspn(operation, " ");
    StopProgram("%s.%.*s not Initialized", module, static_cast<int>(nameLength), operation);
  }
  if (level < 1) level = 1;
  if (traceEnabled_ == 0 || level > TraceLevel) return;
  if (traceFile_ == nullptr) {
    OpenTraceFile();
    if (traceFile_ == nullptr) return;
  }
  std::fprintf(traceFile_, "%2d %s.%s", level, module, operation);
  if (format != nullptr) {
    std::fputc(' ', traceFile_);
    std::vfprintf(traceFile_, format, *args);
  }
  std::fputc('\n', traceFile_);
  // Flushing after each record keeps the records written so far on disk if the run breaks off, and
  // shows a full disk at the record that met it.
  if (std::fflush(traceFile_) != 0 || std::ferror(traceFile_) != 0) TraceFileFailed();
}

// A trace that cannot be written whole is said so once, and tracing stops;
// the run itself goes on.
void ProgIo::TraceFileFailed() {
  // The reason is taken first because fclose may change errno.
  const std::string reason = SystemReason(errno);
  std::fclose(traceFile_);
  traceFile_ = nullptr;
  traceEnabled_ = 0;
  PrintMessage("Can't write trace file %s: %s\n", traceFileName_.c_str(), reason.c_str());
}

// A trace file that cannot be made turns tracing off without a word: the
// run itself must not suffer from it. A link in its place is not followed,
// so that a planted one cannot turn the trace onto another file; that
// refusal is said, since the user asked for a trace.
void ProgIo::OpenTraceFile() {
  // An empty TRACEFILE counts as unset, and the default name is used.
  traceFileName_ = GetSymbol("TRACEFILE");
  if (traceFileName_.empty()) traceFileName_ = kDefaultTraceFile;
  std::string reason;
  traceFile_ = OpenWithoutFollowingLinks(traceFileName_.c_str(), false, reason);
  if (traceFile_ == nullptr) {
    traceEnabled_ = 0;
    if (IsSymbolicLink(traceFileName_.c_str())) {
      PrintMessage("Can't open trace file %s: %s\n", traceFileName_.c_str(), reason.c_str());
    }
    return;
  }
  std::fprintf(traceFile_, "Trace level is %d\n", TraceLevel);
}

void ProgIo::PrintMessage(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  PrintMessageV(format, args);
  va_end(args);
}

// Written as bytes: a report may show the NULs that stand in a broken guard.
void ProgIo::PrintMessageV(const char* format, std::va_list args) {
  const std::string text = FormatStringV(format, args);
  std::fflush(out);
  std::fwrite(text.data(), 1, text.size(), out);
  std::fflush(out);
  if (BatchMode != 0) {
    std::fwrite(text.data(), 1, text.size(), err);
    std::fflush(err);
  }
}

// Ends the program by throwing, so destructors run on the way to main and an open trace file is
// closed by ~ProgIo. The reason is formatted before the banner is printed.
void ProgIo::StopProgram(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const std::string reason = FormatStringV(format, args);
  va_end(args);
  PrintMessage("\n >>> Program \"%s\" stopped because of:\n", ProgramName.c_str());
  // The reason goes through "%s" because it is finished text; a percent sign in it must not be
  // read as a format.
  PrintMessage("%s", reason.c_str());
  PrintMessage("\n");
  throw ProgramExit{255};
}

// Works on a fresh ProgIo that was never initialized, which is possible because StopProgram and
// PrintMessage do not test the initialized flag. BatchMode is 0 there, so the message goes to out
// alone. Nothing follows the try block since StopProgram cannot return.
int StopForLackOfMemory(std::FILE* out, const char* programName) {
  ProgIo io;
  io.out = out;
  io.ProgramName.Set(&io, programName);
  try {
    io.StopProgram("Not enough memory");
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
}

std::string ProgIo::GetSymbol(const char* name) const {
  CheckedString<255> key(name);
  UpString(key.data());
  const char* value = Environment(key.c_str());
  return value != nullptr ? std::string(value) : std::string();
}

const char* ProgIo::Environment(const char* name) const {
  // Here getenv is the member, tested for holding a function; std::getenv is the library's.
  return getenv ? getenv(name) : std::getenv(name);
}

int ProgIo::CheckNonAscii(int check) {
  Trace(kProgIoModule, "CheckNonAscii", initialized_, trace_level::kProgIo, "%d", check);
  // The option has the opposite sense of the argument: CheckNonAscii(0) stores and returns 1.
  NonAsciiCheckOff = check == 0 ? 1 : 0;
  return NonAsciiCheckOff;
}

void ProgIo::CheckUpdate(const char* date) {
  Trace(kProgIoModule, "CheckUpdate", initialized_, trace_level::kProgIo, "%s", date);
  if (std::strcmp(NewestDate.c_str(), date) < 0) NewestDate.Set(this, date);
}

const char* ProgIo::ProgramHeaderString() {
  Trace(kProgIoModule, "ProgramHeaderString", initialized_, trace_level::kProgIo);
  headerLine_.Clear();
  // The stored date keeps its dashes; a later plain date replaces it.
  if (std::strchr(NewestDate.c_str(), '-') == nullptr) {
    // The later position goes first, so the earlier one does not shift: "19990824" becomes
    // "199908-24", then "1999-08-24". The test for a dash keeps a second call from inserting them
    // again.
    InsertString(*this, "-", NewestDate.data(), 6, NewestDate.kCapacity);
    InsertString(*this, "-", NewestDate.data(), 4, NewestDate.kCapacity);
  }
  headerLine_.Set(this, FormatString("%s   (%s  %s) ", ProgramName.c_str(), ProgramVersion.c_str(),
                                     NewestDate.c_str())
                            .c_str());
  // Eighty underscores reach past column 79 whatever the length of the name, so the cut below
  // gives a line of exactly 79 characters.
  for (int i = 0; i < 8; ++i) headerLine_.Append(this, "__________");
  if (headerLine_.size() > kHeaderWidth) headerLine_.data()[kHeaderWidth] = '\0';
  return headerLine_.c_str();
}

void ProgIo::ProgramHeader(std::FILE* stream) {
  Trace(kProgIoModule, "ProgramHeader", initialized_, trace_level::kProgIo);
  std::fprintf(stream, "\n%s\n\n", ProgramHeaderString());
}

void ProgIo::ProgramTrailer(std::FILE* stream) {
  Trace(kProgIoModule, "ProgramTrailer", initialized_, trace_level::kProgIo);
  std::fprintf(stream, "\n%s ", ProgramName.c_str());
  // Pads by the name's length: a name of 8 characters gets 30 underscores, so " Ready " starts in
  // the same column for every program.
  for (int i = ProgramName.size(); i < kTrailerNameWidth; ++i) std::fputc('_', stream);
  std::fputs(" Ready _________________________________\n", stream);
}

}  // namespace vek
