// Tests of the support library: run switches, tracing, the fatal stop,
// checked strings, string editing, conversions, console questions and paths.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/checked_string.h"
#include "support/conversions.h"
#include "support/paths.h"
#include "support/prog_io.h"
#include "support/string_editing.h"

namespace vek {

// Readable failure output for checked strings.
template <int N>
void PrintTo(const CheckedString<N>& text, std::ostream* os) {
  *os << '"' << text.c_str() << '"';
}

namespace {

using namespace std::string_literals;

// Everything a stream receives, for console checks.
class Capture {
 public:
  // Relies on the order of the members: buffer_ and size_ get their initial values before
  // open_memstream is given their addresses. Declared after stream_, they would be reset once the
  // stream had been set up.
  Capture() : stream_(open_memstream(&buffer_, &size_)) {}
  ~Capture() {
    // The stream must be closed before the free, because closing can still write to the buffer or
    // replace it.
    std::fclose(stream_);
    std::free(buffer_);
  }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  std::FILE* stream() { return stream_; }
  std::string Text() {
    // open_memstream brings the buffer pointer and the size up to date at a flush or close, so
    // reading them without this could miss recent output.
    std::fflush(stream_);
    return std::string(buffer_, size_);
  }

 private:
  char* buffer_ = nullptr;
  size_t size_ = 0;
  std::FILE* stream_;
};

// A stream that reads the given text.
class Input {
 public:
  explicit Input(const std::string& text) : stream_(std::tmpfile()) {
    std::fwrite(text.data(), 1, text.size(), stream_);
    // Between writing and reading, the stream has to be repositioned; this also puts the reader at
    // the first character.
    std::rewind(stream_);
  }
  ~Input() { std::fclose(stream_); }
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;
  std::FILE* stream() { return stream_; }
  // Consumes what it returns: a second call gives "".
  std::string Rest() {
    std::string rest;
    for (int c; (c = std::getc(stream_)) != EOF;) rest += static_cast<char>(c);
    return rest;
  }

 private:
  std::FILE* stream_;
};

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vek_support_XXXXXX").string();
    // mkdtemp replaces the six X characters inside the pattern itself and returns a pointer to it,
    // which is copied into path_ before the pattern goes away.
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// A ProgIo with its console captured, a private environment and a trace
// file in a temporary directory.
struct Harness {
  // Connects streams and environment before Init is called, because Initialize already looks up
  // symbols such as BATCH and TRACEFILE. Some tests leave Init out on purpose to see the
  // uninitialised state.
  Harness() {
    env["TRACEFILE"] = TracePath();
    io.out = out.stream();
    io.err = err.stream();
    io.getenv = [this](const char* name) -> const char* {
      auto it = env.find(name);
      return it == env.end() ? nullptr : it->second.c_str();
    };
  }
  void Init(std::vector<const char*> args = {}) {
    // Takes the place of argv[0]. The trace file lists it as "ARGV 0", and the switches follow
    // from 1.
    args.insert(args.begin(), "vekdraw");
    io.Initialize("VekDraw", "19990331", "4.10", static_cast<int>(args.size()), args.data());
  }
  std::string TracePath() const { return dir.path() + "/trace.tmp"; }
  // The status of the fatal stop that running `action` ends in; -1 when none.
  template <typename Action>
  static int ExitStatus(Action action) {
    try {
      action();
    } catch (const ProgramExit& exit) {
      return exit.status;
    }
    return -1;
  }

  // Members are destroyed in reverse order, so io goes before the streams it writes to, and the
  // folder with the trace file goes last.
  TempDir dir;
  Capture out, err;
  std::map<std::string, std::string> env;
  ProgIo io;
};

class SupportTest : public ::testing::Test {
 protected:
  void SetUp() override { h.Init(); }
  Harness h;
  // Must stay below h, as it refers to a part of it.
  ProgIo& io = h.io;
};

// ---------------------------------------------------------------------------
// Program frame

TEST(SupportProgIo, RunSwitches) {
  struct Case {
    std::vector<const char*> args;
    int traceLevel, testMode, batchMode, checkAll;
  };
  // Switches are read in any letter case and the last trace switch wins: "-trace" then "-trace3"
  // gives 3, the reverse gives 1. A plain "-trace" means level 1, yet "-trace1" is not taken and
  // leaves the level at -1, as do "-trace10", "-tracex" and a word without its dash.
  // "-checkstring" works with and without the final s. The last row has a file name, plain words
  // and an empty argument, none of which changes a switch.
  const Case cases[] = {
      {{}, -1, 0, 0, 0},
      {{"-TRACE5"}, 5, 0, 0, 0},
      {{"-trace", "-trace3"}, 3, 0, 0, 0},
      {{"-trace3", "-trace"}, 1, 0, 0, 0},
      {{"-trace1"}, -1, 0, 0, 0},
      {{"-trace10", "-tracex", "trace"}, -1, 0, 0, 0},
      {{"-TestMode"}, -1, 1, 0, 0},
      {{"-batch"}, -1, 0, 1, 0},
      {{"-checkstrings"}, -1, 0, 0, 1},
      {{"-CheckString"}, -1, 0, 0, 1},
      {{"x.vek", "DUMPATEND", "", "LANG", "D"}, -1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // A new harness for each row, so no switch carries over from the row before.
    Harness h;
    h.Init(c.args);
    EXPECT_EQ(h.io.TraceLevel, c.traceLevel);
    EXPECT_EQ(h.io.TestMode, c.testMode);
    EXPECT_EQ(h.io.BatchMode, c.batchMode);
    EXPECT_EQ(h.io.CheckAllStrings, c.checkAll);
    EXPECT_EQ(h.io.QuitRequested, 0);
  }
}

TEST(SupportProgIo, BatchFromEnvironmentInAnyCase) {
  struct Case {
    const char* value;
    int batch;
  };
  // The whole value has to be "yes", in any letter case; the trailing blank in "yes " is enough to
  // make it no.
  for (const Case c : {Case{"yEs", 1}, Case{"YES", 1}, Case{"no", 0}, Case{"yes ", 0}}) {
    SCOPED_TRACE(c.value);
    Harness h;
    h.env["BATCH"] = c.value;
    h.Init();
    EXPECT_EQ(h.io.BatchMode, c.batch);
    // In batch mode the alarm character is a blank, so messages do not ring the bell.
    EXPECT_EQ(h.io.AlarmCharacter, c.batch ? ' ' : '\a');
    h.io.PrintMessage("n=%d\n", 7);
    EXPECT_EQ(h.out.Text(), "n=7\n");
    // Batch mode sends a message to both streams: "n=7" is in the normal output either way and is
    // repeated on the error stream.
    EXPECT_EQ(h.err.Text(), c.batch ? "n=7\n" : "");
  }
}

TEST(SupportProgIo, GetSymbolLooksUpTheUpperCasedName) {
  // No Init here: the lookup works before the library is initialised. The name is upper-cased, not
  // the key, so an entry stored in lower case would not be found. A missing symbol gives an empty
  // text, not a null.
  Harness h;
  h.env["EDITOR"] = "vi";
  EXPECT_EQ(h.io.GetSymbol("editor"), "vi");
  EXPECT_EQ(h.io.GetSymbol("Missing"), "");
}

TEST(SupportProgIo, TraceFileRecordsLevelsUpToTheTraceLevel) {
  Harness h;
  h.Init({"-trace3", "x.vek"});
  // Its level lies above the trace level 3, so the text "never" must not turn up in the file; the
  // comparison of the file's end below would show it.
  h.io.Trace("VekLdraw", "DrawLineInStyle", 1, trace_level::kLanguage, "never");
  h.io.Trace("VekDraw", "main", 1, 3, "v=%d <%s>", 7, "a");
  // Level 0 is recorded too, and the file shows it as " 1 VekToPs.main".
  h.io.Trace("VekToPs", "main", 1, 0);
  const std::string trace = ReadWholeFile(h.TracePath());
  const std::string expectedStart = "Trace level is 3\n 1 TzProgIo.InitializeTzProgIo Compiled at ";
  // Only the beginning and the end are compared, because the text after "Compiled at" differs from
  // build to build.
  EXPECT_EQ(trace.substr(0, expectedStart.size()), expectedStart);
  const std::string expectedEnd =
      "\n   ARGV 0 : vekdraw\n   ARGV 1 : -trace3\n   ARGV 2 : x.vek\n"
      " 3 VekDraw.main v=7 <a>\n 1 VekToPs.main\n";
  // Has to stop the test when it fails: with a shorter trace the subtraction below would wrap
  // around and substr would throw.
  ASSERT_GE(trace.size(), expectedEnd.size());
  EXPECT_EQ(trace.substr(trace.size() - expectedEnd.size()), expectedEnd);
  EXPECT_EQ(h.out.Text(), "");
}

TEST(SupportProgIo, NoTraceFileWithoutTraceSwitch) {
  Harness h;
  h.Init();
  h.io.Trace("VekDraw", "main", 1, 1);
  // Without a trace switch the file is not even created, although TRACEFILE names one.
  EXPECT_FALSE(std::filesystem::exists(h.TracePath()));
}

TEST(SupportProgIo, UncreatableTraceFileTurnsTracingOffSilently) {
  Harness h;
  // The folders in this path do not exist, so the file cannot be created. Tracing is then off even
  // for level 1 despite "-trace9", and neither stream gets a message.
  h.env["TRACEFILE"] = h.dir.path() + "/no/such/dir/trace.tmp";
  h.Init({"-trace9"});
  EXPECT_FALSE(h.io.Tracing(1));
  h.io.Trace("VekDraw", "main", 1, 1);
  EXPECT_EQ(h.out.Text(), "");
  EXPECT_EQ(h.err.Text(), "");
}

// A trace that cannot be written is said once, then tracing stops.
TEST(SupportProgIo, TraceThatCannotBeWrittenIsReportedOnce) {
  Harness h;
  // This device can be opened but refuses written data for lack of space, so the failure comes at
  // writing and not at creation. Two further Trace calls follow, and the message must still appear
  // just once.
  h.env["TRACEFILE"] = "/dev/full";
  h.Init({"-trace9"});
  h.io.Trace("VekDraw", "main", 1, 1);
  h.io.Trace("VekDraw", "main", 1, 1);
  EXPECT_EQ(h.out.Text(), "Can't write trace file /dev/full: No space left on device\n");
  EXPECT_FALSE(h.io.Tracing(1));
}

TEST(SupportProgIo, UseBeforeInitializeIsTheFatalStop) {
  // Init is left out. Each call stops with status 255, and the banner shows an empty program name
  // because none has been set yet.
  Harness h;
  EXPECT_EQ(Harness::ExitStatus([&] { h.io.CheckNonAscii(0); }), 255);
  // The third argument, 0, marks the calling module as not initialised. The message keeps only the
  // first word of the function text: "ReadLine of x" becomes "VekLfile.ReadLine".
  EXPECT_EQ(Harness::ExitStatus([&] { h.io.Trace("VekLfile", "ReadLine of x", 0, 4); }), 255);
  char path[] = "a/b";
  EXPECT_EQ(Harness::ExitStatus([&] { FormatSlashes(h.io, path, kSlash); }), 255);
  EXPECT_EQ(h.out.Text(),
            "\n >>> Program \"\" stopped because of:\nTzProgIo.CheckNonAscii not Initialized\n"
            "\n >>> Program \"\" stopped because of:\nVekLfile.ReadLine not Initialized\n"
            "\n >>> Program \"\" stopped because of:\nTzProgIo.FormatSlashes not Initialized\n");
}

TEST_F(SupportTest, StopProgramShowsBannerAndReason) {
  EXPECT_EQ(Harness::ExitStatus([&] { io.StopProgram("File %s absent", "x.vek"); }), 255);
  EXPECT_EQ(h.out.Text(), "\n >>> Program \"VekDraw\" stopped because of:\nFile x.vek absent\n");
}

TEST_F(SupportTest, HeaderShowsNewestDateWithDashes) {
  // The harness passes 19990331 as the program date, but the header shows 1999-08-24: a newer date
  // has already been registered during initialisation, and the newest one counts.
  EXPECT_EQ(std::string(io.ProgramHeaderString()),
            "VekDraw   (4.10  1999-08-24) " + std::string(50, '_'));
  io.CheckUpdate("19990911");
  // Older than the date before it, so it must change nothing.
  io.CheckUpdate("19981119");
  const std::string header = io.ProgramHeaderString();
  EXPECT_EQ(header, "VekDraw   (4.10  1999-09-11) " + std::string(50, '_'));
  // The part before the line has 29 characters, which with 50 underscores makes 79.
  EXPECT_EQ(header.size(), 79u);
  EXPECT_EQ(io.NewestDate, "1999-09-11");
  io.ProgramHeader(h.out.stream());
  EXPECT_EQ(h.out.Text(), "\n" + header + "\n\n");
  // A plain date compares above the dashed one of the same day.
  io.CheckUpdate("19990911");
  // The dates are compared as text. They first differ at the fifth character, where '0' sorts
  // after '-', so the plain form counts as newer and replaces the dashed one, even for the same
  // day.
  EXPECT_EQ(io.NewestDate, "19990911");
}

TEST_F(SupportTest, TrailerFillsSeventyNineColumns) {
  io.ProgramTrailer(h.out.stream());
  // Between the two line ends stand 8 characters for the name and its blank, 31 underscores, 7
  // characters for " Ready " and 33 underscores: 79 in all.
  const std::string expected =
      "\nVekDraw " + std::string(31, '_') + " Ready " + std::string(33, '_') + "\n";
  EXPECT_EQ(h.out.Text(), expected);
  EXPECT_EQ(expected.size(), 1u + 79u + 1u);
}

TEST(SupportProgIo, ProgramDateNewerThanModuleDateWins) {
  Harness h;
  // An argument count of 0 goes with a null argument list. The version has room for 20 characters
  // and is cut after "tha".
  h.io.Initialize("VekToPs", "20010101", "a version longer than twenty", 0, nullptr);
  EXPECT_EQ(h.io.NewestDate, "20010101");
  EXPECT_EQ(h.io.ProgramVersion, "a version longer tha");
}

// ---------------------------------------------------------------------------
// Checked strings

TEST_F(SupportTest, CopyAndAppendCutSilentlyAtTheCapacity) {
  const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
  CheckedString<20> s;
  StringCopy(&io, s.data(), 20, thirty.c_str(), 0);
  EXPECT_EQ(s, "abcdefghijklmnopqrst");
  StringCopy(&io, s.data(), 20, "abc", 0);
  // "abc" is already there, so 17 of the 30 characters still fit. The next append finds the string
  // full and changes nothing.
  StringCat(&io, s.data(), 20, thirty.c_str(), 0);
  EXPECT_EQ(s, "abcabcdefghijklmnopq");
  StringCat(&io, s.data(), 20, "more", 0);
  EXPECT_EQ(s, "abcabcdefghijklmnopq");
  EXPECT_TRUE(GuardIntact(s.data(), 20));

  const std::string long300(300, 'x');
  // A capacity of 0 or below stands for 255, so 300 characters are cut to 255.
  for (int capacity : {0, -1}) {
    CheckedString<255> big;
    StringCopy(&io, big.data(), capacity, long300.c_str(), 0);
    EXPECT_EQ(big.size(), 255);
    EXPECT_TRUE(GuardIntact(big.data(), 255));
  }
  EXPECT_EQ(h.out.Text(), "");
  // A reported string error would have raised the trace level; -1 shows that cutting does not
  // count as an error.
  EXPECT_EQ(io.TraceLevel, -1);
}

TEST_F(SupportTest, AllocStringAndCaseConversion) {
  char* text = AllocString(&io, 12);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "");
  EXPECT_TRUE(GuardIntact(text, 12));
  // The byte E9 lies outside ASCII and must survive both conversions unchanged, like the digit,
  // the dash and the blank.
  StringCopy(&io, text, 12, "aZ\xe9-1 b", 0);
  UpString(text);
  EXPECT_STREQ(text, "AZ\xe9-1 B");
  LowString(text);
  EXPECT_STREQ(text, "az\xe9-1 b");
  FreeString(text);
}

// A buffer far larger than the capacity, so that the search for a displaced
// guard stays inside it.
struct WideBuffer {
  char bytes[4096] = {};
};

TEST_F(SupportTest, OverwrittenGuardIsReportedAndTheRunGoesOn) {
  WideBuffer buffer;
  InitString(&io, buffer.bytes, "", 20);
  // With capacity 20 the terminator can stand at 20 and the guard fills 21 to 23. The X replaces
  // its middle byte, which is why the report shows <KXZ>.
  buffer.bytes[22] = 'X';
  StringCopy(&io, buffer.bytes, 20, "abc", 0);
  // The copy is carried out in spite of the damage; outside "-checkstrings" the error is only
  // reported.
  EXPECT_STREQ(buffer.bytes, "abc");
  EXPECT_EQ(h.out.Text(),
            ">> StringCheck ERROR in StringCopy.New: Length_error\n"
            " > String: ..<abc>..\n"
            " > ILL check extra(20)=<KXZ> posfound=2048\n");
  // The report raises the trace level from -1 to 8, so that the rest of the run can be traced.
  EXPECT_EQ(io.TraceLevel, 8);
}

TEST(SupportCheckedString, NoTraceLevelRaiseInBatchMode) {
  Harness h;
  h.Init({"-batch"});
  WideBuffer buffer;
  InitString(&h.io, buffer.bytes, "", 20);
  // Changes the first guard byte to lower case; the comparison is exact.
  buffer.bytes[21] = 'k';
  StringCat(&h.io, buffer.bytes, 20, "abc", 0);
  // Unlike the interactive case above, the level stays where it was. The report is looked for on
  // the error stream, which also receives messages in batch mode.
  EXPECT_EQ(h.io.TraceLevel, -1);
  EXPECT_NE(h.err.Text().find(">> StringCheck ERROR in StringCat.New: Length_error\n"),
            std::string::npos);
}

TEST_F(SupportTest, GuardOfAnotherCapacityIsFound) {
  WideBuffer buffer;
  InitString(&io, buffer.bytes, "abc", 10);
  // Initialised for 10 but checked for 20: at 21 to 23 there are only null bytes, and the search
  // then reports the real guard at capacity 10.
  StrCheck(&io, buffer.bytes, "Test.Wider", 20);
  // The s suffix makes a std::string of the full length; as a plain C string the expected text
  // would end at the first null byte.
  EXPECT_NE(h.out.Text().find(" > ILL check extra(20)=<\0\0\0> posfound=10\n"s), std::string::npos);
}

TEST(SupportCheckedString, BrokenGuardUnderCheckStringsIsFatal) {
  Harness h;
  h.Init({"-checkstrings"});
  WideBuffer buffer;
  InitString(&h.io, buffer.bytes, "", 20);
  buffer.bytes[23] = '!';
  // With this switch the destination is checked before anything is copied, so the report names
  // StringCopy.Dest instead of StringCopy.New, and the error stops the program.
  EXPECT_EQ(Harness::ExitStatus([&] { StringCopy(&h.io, buffer.bytes, 20, "abc", 0); }), 255);
  const std::string out = h.out.Text();
  EXPECT_NE(out.find(">> StringCheck ERROR in StringCopy.Dest: Length_error\n"), std::string::npos);
  EXPECT_NE(
      out.find("\n >>> Program \"VekDraw\" stopped because of:\nString error:  Length_error\n"),
      std::string::npos);
}

TEST(SupportCheckedString, ContentTestUnderCheckStrings) {
  struct Case {
    const char* text;
    int nonAsciiCheck;  // argument of CheckNonAscii
    bool fatal;
  };
  // The bytes E9, 01 and 7F are refused, while tab, blank and "~" are allowed. The same "caf\xe9"
  // passes once the non-ASCII check is set to 0.
  const Case cases[] = {
      {"caf\xe9", 1, true},  {"a\x01z", 1, true},  {"a\x7f", 1, true},
      {"caf\xe9", 0, false}, {"a\tb ~", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Harness h;
    h.Init({"-checkstrings"});
    h.io.CheckNonAscii(c.nonAsciiCheck);
    CheckedString<20> s;
    // The status is -1 when the copy returns normally, so one comparison covers both the fatal and
    // the accepted rows.
    const int status = Harness::ExitStatus([&] { StringCopy(&h.io, s.data(), 20, c.text, 0); });
    EXPECT_EQ(status, c.fatal ? 255 : -1);
    if (c.fatal) {
      EXPECT_NE(h.out.Text().find(">> StringCheck ERROR in StringCopy.New: Contents_NON_ASCII\n"),
                std::string::npos);
      EXPECT_NE(h.out.Text().find("String error:  Contents_NON_ASCII\n"), std::string::npos);
    }
  }
}

TEST(SupportCheckedString, WithoutSupportLibraryReportsGoToStdout) {
  WideBuffer buffer;
  // A null library pointer is allowed for the string checks; a report then goes to standard
  // output, which the test framework has to capture.
  InitString(nullptr, buffer.bytes, "ok", 8);
  buffer.bytes[10] = 'x';
  ::testing::internal::CaptureStdout();
  StrCheck(nullptr, buffer.bytes, "Test.Label", 8);
  const std::string out = ::testing::internal::GetCapturedStdout();
  // rfind with position 0 tests only the start of the output, so the guard line that follows is
  // left open.
  EXPECT_EQ(out.rfind(">> StringCheck ERROR in Test.Label: Length_error\n > String: ..<ok>..\n", 0),
            0u);
}

// ---------------------------------------------------------------------------
// String editing

TEST_F(SupportTest, DelChars) {
  struct Case {
    const char* text;
    int start, count;
    const char* expected;
  };
  // Start -1 is refused rather than moved to 0: the text stays whole although a count of 2 would
  // reach into it. Deleting all six characters leaves a valid empty string.
  const Case cases[] = {
      {"abcdef", 1, 2, "adef"},   {"abcdef", 1, 0, "abcdef"}, {"abcdef", -1, 2, "abcdef"},
      {"abcdef", 6, 1, "abcdef"}, {"abcdef", 3, 9, "abc"},    {"abcdef", 0, 6, ""},
  };
  for (const Case& c : cases) {
    CheckedString<20> s(c.text);
    DelChars(io, s.data(), static_cast<int16_t>(c.start), static_cast<int16_t>(c.count));
    EXPECT_EQ(s, c.expected) << c.text << " " << c.start << " " << c.count;
  }
}

TEST_F(SupportTest, InsertString) {
  CheckedString<20> date("19990911");
  // Works from back to front. Inserting at 6 gives "199909-11" and leaves the first six positions
  // as they were, so the 4 for the second dash needs no correction.
  InsertString(io, "-", date.data(), 6, 20);
  InsertString(io, "-", date.data(), 4, 20);
  EXPECT_EQ(date, "1999-09-11");

  struct Case {
    const char* text;
    const char* insert;
    int start;
    const char* expected;
  };
  // Text pushed beyond the capacity falls off the end: "12" put at 3 into 19 letters makes 21
  // characters, and the last letter goes. Inserted text is itself cut when it reaches the limit,
  // as "12345" at 18 shows. Starts outside the text are moved to its nearer end, unlike in
  // DelChars, where they make the call do nothing.
  const Case cases[] = {
      {"abcdefghijklmnopqrs", "12345", 18, "abcdefghijklmnopqr12"},
      {"abcdefghijklmnopqrs", "12", 3, "abc12defghijklmnopqr"},
      {"abc", "XY", -4, "XYabc"},
      {"abc", "XY", 9, "abcXY"},
      {"abc", "", 1, "abc"},
  };
  for (const Case& c : cases) {
    CheckedString<20> s(c.text);
    InsertString(io, c.insert, s.data(), c.start, 20);
    EXPECT_EQ(s, c.expected) << c.text << " + " << c.insert << " at " << c.start;
    EXPECT_TRUE(GuardIntact(s.data(), 20));
  }
  // Cutting is silent here as well: no message for the rows that overflow.
  EXPECT_EQ(h.out.Text(), "");
}

TEST_F(SupportTest, StripBlanks) {
  struct Case {
    // The three functions share this signature, so each row can name the one it tests.
    void (*strip)(ProgIo&, char*);
    const char* text;
    const char* expected;
  };
  // Row by row, trailing stripping keeps leading blanks, full stripping takes both ends, and the
  // last function also shortens the inside: "  a   b  " becomes "a b " with one blank left at the
  // end. Tabs are ordinary characters for all of them.
  const Case cases[] = {
      {StripTrailing, "  a b  ", "  a b"},
      {StripTrailing, "   ", ""},
      {StripTrailing, "a\t", "a\t"},
      {StripBlanks, "  a b  ", "a b"},
      {StripBlanks, "\ta ", "\ta"},
      {StripMultipleBlanks, "  a   b  ", "a b "},
      {StripMultipleBlanks, "a \t b", "a \t b"},
      {StripMultipleBlanks, "   ", ""},
  };
  for (const Case& c : cases) {
    CheckedString<20> s(c.text);
    c.strip(io, s.data());
    EXPECT_EQ(s, c.expected) << "<" << c.text << ">";
  }
}

TEST_F(SupportTest, SubString) {
  struct Case {
    const char* text;
    int start, count, outCapacity, textCapacity;
    const char* expected;
  };
  // A start of 6 in a six-letter text, a negative start and a negative count all give an empty
  // result. A count of 99 stops at the end of the text. The last two limits are separate:
  // outCapacity cuts what is written, textCapacity what is read.
  const Case cases[] = {
      {"abcdef", 2, 3, 20, 20, "cde"},  {"abcdef", 2, 99, 20, 20, "cdef"},
      {"abcdef", 6, 1, 20, 20, ""},     {"abcdef", -1, 3, 20, 20, ""},
      {"abcdef", 1, 9, 3, 20, "bcd"},   {"abcdef", 1, 9, 20, 4, "bcd"},
      {"abcdef", 1, 9, 20, 0, "bcdef"}, {"abcdef", 0, -2, 20, 20, ""},
  };
  for (const Case& c : cases) {
    // Filled beforehand, so that the rows expecting "" prove that the output is really cleared.
    CheckedString<20> out("old");
    SubString(io, out.data(), c.outCapacity, c.text, c.start, c.count, c.textCapacity);
    EXPECT_EQ(out, c.expected) << c.start << " " << c.count << " " << c.outCapacity << " "
                               << c.textCapacity;
  }
}

TEST_F(SupportTest, SplitLeftAndRight) {
  struct Case {
    bool right;
    const char* text;
    const char* separators;
    const char* head;
    const char* rest;
  };
  // The left split uses the first separator and the right split the last, so "A/B/C" gives "A" and
  // "B/C" or "A/B" and "C". Any character of the separator text counts: "=-" splits at the "=". A
  // separator at the very front gives an empty head and keeps "x" as the rest.
  const Case cases[] = {
      {false, "FILE sub", " ", "FILE", "sub"},
      {false, "COLOR=0.5", "=-", "COLOR", "0.5"},
      {false, "A/B/C", "/", "A", "B/C"},
      {true, "A/B/C", "/", "A/B", "C"},
      {false, " no separator ", "=", "no separator", ""},
      {true, "no separator", "=", "no separator", ""},
      {false, "", " ", "", ""},
      {true, "", " ", "", ""},
      {false, " key = value ", "=", "key", "value"},
      {false, "=x", "=", "", "x"},
  };
  for (const Case& c : cases) {
    CheckedString<20> head("old");
    // Both input and output: it goes in as the whole text and comes back as the part behind the
    // separator.
    CheckedString<20> text(c.text);
    (c.right ? SplitStringRight : SplitString)(io, head.data(), 20, text.data(), 20, c.separators);
    EXPECT_EQ(head, c.head) << c.text;
    EXPECT_EQ(text, c.rest) << c.text;
  }
  CheckedString<3> shortHead;
  CheckedString<20> text("ABCDEFG x");
  // The head is cut to its three characters, but the split position comes from the full text, so
  // "DEFG" is dropped and does not end up in the rest.
  SplitString(io, shortHead.data(), 3, text.data(), 20, " ");
  EXPECT_EQ(shortHead, "ABC");
  EXPECT_EQ(text, "x");
}

// ---------------------------------------------------------------------------
// Conversions

TEST(SupportConversions, NormalizeDateTime) {
  struct Case {
    const char* text;
    int withSeparators;
    const char* expected;
  };
  // Two-digit years are completed: 99 becomes 1999 and 05 becomes 2005. Seven digits are read as a
  // short date, so "1999091" gives 20 plus "199909" and the last digit is dropped; the month 99 is
  // not questioned. An incomplete pair in the time is dropped ("12003" to "1200"), and more than
  // nine time digits are cut. Text without digits gives "".
  const Case cases[] = {
      {"990911", 0, "19990911"},
      {"050301", 0, "20050301"},
      {"1999-09-11", 0, "19990911"},
      {"990911 1200", 0, "19990911 1200"},
      {"1999/09/11 12:00:39", 0, "19990911 120039"},
      {"19990911 120039", 1, "1999-09-11 12:00:39"},
      {"19990911 1200", 1, "1999-09-11 12:00"},
      {"19990911120039", 0, "19990911 120039"},
      {"19990911 12003", 0, "19990911 1200"},
      {"1999091", 0, "20199909"},
      {"19990911 12003912345678", 0, "19990911 120039123"},
      {"19990911 120039123", 1, "1999-09-11 12:00:39.123"},
      {"  ", 0, ""},
      {"no date", 1, ""},
  };
  for (const Case& c : cases) {
    // Converted in place, and the result can be longer than the input ("990911" grows to eight
    // characters, separators add more), so the buffer has room to spare.
    char text[64];
    std::strcpy(text, c.text);
    NormalizeDateTime(text, c.withSeparators);
    EXPECT_STREQ(text, c.expected) << c.text;
  }
}

TEST(SupportConversions, RoundHalvesDownAndSaturates) {
  struct Case {
    double value;
    int32_t expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // A half goes to the lower number for both signs: 1.5 gives 1 and -1.5 gives -2. Values outside
  // the 32-bit range, infinities included, stop at its limits, and not-a-number gives 0. The last
  // row reaches the upper limit by plain rounding, as 2147483646.6 is still in range.
  const Case cases[] = {
      {0.5, 0},          {1.5, 1},
      {2.5, 2},          {-0.5, -1},
      {-1.5, -2},        {2.6, 3},
      {1.4999, 1},       {-2.4, -2},
      {std::nan(""), 0}, {inf, INT32_MAX},
      {-inf, INT32_MIN}, {3e9, INT32_MAX},
      {-3e9, INT32_MIN}, {2147483646.6, 2147483647},
  };
  for (const Case& c : cases) EXPECT_EQ(Round(c.value), c.expected) << c.value;
  // strtod returns an infinity for these texts, so numbers too large for a double end at the same
  // limits.
  EXPECT_EQ(Round(std::strtod("1e999", nullptr)), INT32_MAX);
  EXPECT_EQ(Round(std::strtod("-1e999", nullptr)), INT32_MIN);
}

TEST_F(SupportTest, DoubleFromString) {
  struct Case {
    const char* text;
    double value;
    int error;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // On an error the value of the readable beginning is still returned: "3.5x" gives 3.5 and "1e"
  // gives 1. ".5" is read as 0.5 but counts as an error, while "+7." does not; blanks at either
  // end are errors too. Overflow such as "1e999" gives an infinity without an error, but the words
  // "inf" and "nan" are refused. An empty text is 0 and valid.
  const Case cases[] = {
      {"3.5", 3.5, 0}, {"3.5x", 3.5, 1}, {".5", 0.5, 1},    {"", 0, 0},          {"-2e3", -2000, 0},
      {"+7.", 7, 0},   {"1e", 1, 1},     {"1e999", inf, 0}, {"-1e999", -inf, 0}, {"inf", 0, 1},
      {"nan", 0, 1},   {"0x10", 0, 1},   {"-", 0, 1},       {"12 ", 12, 1},      {" 12", 12, 1},
  };
  for (const Case& c : cases) {
    // Starts with a value that is not a result, so the test sees that the flag is written for
    // success as well as for failure.
    int16_t error = 7;
    EXPECT_EQ(DoubleFromString(io, c.text, &error), c.value) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  // The error flag is optional; a null pointer is accepted.
  EXPECT_EQ(DoubleFromString(io, "2.25", nullptr), 2.25);
}

TEST_F(SupportTest, LongFromStringAndIntFromPar) {
  struct Case {
    const char* text;
    int32_t value;
    int error;
  };
  // Reading stops at the first character that does not fit, returning what was read and an error:
  // "1.5" gives 1. Numbers too large for 32 bits are held at the limits without an error.
  const Case cases[] = {
      {"42", 42, 0},
      {"-17", -17, 0},
      {"", 0, 0},
      {"abc", 0, 1},
      {"12x", 12, 1},
      {"1.5", 1, 1},
      {"99999999999", INT32_MAX, 0},
      {"-99999999999", INT32_MIN, 0},
  };
  for (const Case& c : cases) {
    int16_t error = 7;
    EXPECT_EQ(LongFromString(io, c.text, &error), c.value) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  EXPECT_EQ(IntFromPar(io, "12", 7), 12);
  EXPECT_EQ(IntFromPar(io, "-3", 7), -3);
  // A trailing character makes the whole parameter invalid, so the default 7 is returned and not
  // the 12 that LongFromString would give.
  EXPECT_EQ(IntFromPar(io, "12x", 7), 7);
  // The result is reduced to 16 bits: 65537 is 65536 + 1, which leaves 1.
  EXPECT_EQ(IntFromPar(io, "65537", 7), 1);
}

TEST_F(SupportTest, NumberTexts) {
  char text[300];
  LongToString(io, text, 42, 5);
  EXPECT_STREQ(text, "   42");
  LongToString(io, text, -42, 0);
  EXPECT_STREQ(text, "-42");
  // A width of 99 is limited to 40 columns.
  LongToString(io, text, 1, 99);
  EXPECT_EQ(std::strlen(text), 40u);
  DoubleToString(io, text, 0.75, 1, 2);
  EXPECT_STREQ(text, "0.75");
  // A negative number of decimals counts as 0. The tie 2.5 then goes to the even 2, right-aligned
  // in six columns.
  DoubleToString(io, text, 2.5, 6, -3);
  EXPECT_STREQ(text, "     2");
  // The decimals are limited to 40: with "0." that makes 42 characters.
  DoubleToString(io, text, 1.0 / 3, 1, 99);
  EXPECT_EQ(std::strlen(text), 42u);
  // Written out in full the number has 301 digits; the text is cut at 255, which the buffer of 300
  // can hold.
  DoubleToString(io, text, 1e300, 1, 0);
  EXPECT_EQ(std::strlen(text), 255u);
}

TEST_F(SupportTest, MonthNamesAndNumbers) {
  CheckedString<10> name;
  const char* expected[] = {"???", "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec", "???"};
  for (int month = 0; month <= 13; ++month) {
    MonthName(io, name.data(), month, 10);
    EXPECT_EQ(name, expected[month]) << month;
  }
  struct Case {
    const char* text;
    int month;
  };
  // Three letters decide, in any letter case, and Dutch names such as "Okt", "maa" and "MEI" are
  // known too. "Ma" is too short to decide and gives 0; what follows the third letter, as in
  // "Sept", does no harm.
  const Case cases[] = {{"Okt", 10}, {"March", 3}, {"maa", 3}, {"MEI", 5},
                        {"dec", 12}, {"Ma", 0},    {"", 0},    {"Sept", 9}};
  for (const Case& c : cases) EXPECT_EQ(MonthNumber(io, c.text), c.month) << c.text;
}

TEST_F(SupportTest, DateTimeUsesSourceDateEpochInUtc) {
  char text[32];
  h.env["SOURCE_DATE_EPOCH"] = "937051239";
  DateTime(io, text);
  EXPECT_STREQ(text, "19990911 120039");
  // A value with letters in it, an empty one and one too large for the number type are ignored,
  // and the clock is used. The exact time is then unknown, so only the form is tested: 15
  // characters with a blank at position 8.
  for (const char* invalid : {"12ab", "", "99999999999999999999999"}) {
    h.env["SOURCE_DATE_EPOCH"] = invalid;
    DateTime(io, text);
    ASSERT_EQ(std::strlen(text), 15u) << invalid;
    EXPECT_EQ(text[8], ' ');
    EXPECT_NE(std::string(text), "19990911 120039");
  }
  const double seconds = HhMmSs(io);
  EXPECT_GE(seconds, 0);
  EXPECT_LT(seconds, 86400);
}

TEST_F(SupportTest, ReadLnLinesPiecesAndCarriageReturns) {
  struct Case {
    const char* input;
    std::vector<std::string> lines;  // then -1
  };
  // The line holds ten characters, so longer input comes in pieces. Exactly ten leave the line end
  // unread, and the next call returns an empty line. Carriage returns are normally dropped, even
  // inside a line, but in "123456789\r\n" it fills the tenth place and is kept. A lone carriage
  // return still counts as an empty line, whereas an empty input has no line at all.
  const Case cases[] = {
      {"abc\r\nline two\n\nlast", {"abc", "line two", "", "last"}},
      {"1234567890AB\n", {"1234567890", "AB"}},
      {"1234567890\n", {"1234567890", ""}},
      {"123456789\r\nx", {"123456789\r", "", "x"}},
      {"a\rb\n\r\n", {"ab", ""}},
      {"\r", {""}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Input input(c.input);
    CheckedString<10> line;
    for (const std::string& expected : c.lines) {
      EXPECT_EQ(ReadLn(io, input.stream(), line.data(), 10), static_cast<int>(expected.size()));
      EXPECT_EQ(line, expected.c_str());
    }
    // The end of the input is told apart from an empty line by -1 instead of 0; the text is
    // cleared in both cases.
    EXPECT_EQ(ReadLn(io, input.stream(), line.data(), 10), -1);
    EXPECT_EQ(line, "");
  }
  EXPECT_EQ(h.out.Text(), "");
}

TEST_F(SupportTest, ReadLnDefaultCapacity) {
  Input input(std::string(300, 'x') + "\n");
  CheckedString<255> line;
  // Capacity 0 stands for 255, so 300 characters arrive as 255 and then 45.
  EXPECT_EQ(ReadLn(io, input.stream(), line.data(), 0), 255);
  EXPECT_EQ(ReadLn(io, input.stream(), line.data(), 0), 45);
}

// ---------------------------------------------------------------------------
// Console questions

TEST(SupportConsole, AskIf) {
  struct Case {
    const char* input;
    int defaultValue;
    int answer;
    const char* rest;  // what the question leaves unread
  };
  // Only an empty line takes the default. The end of the input means no even when the default is
  // yes, and so does an answer like "maybe". "j" is accepted beside "y". After "?" the question is
  // put again, so the following line, or the end of the input, decides.
  const Case cases[] = {
      {"j\nnext", 0, 1, "next"}, {"Y\n", 0, 1, ""}, {"no\nnext", 1, 0, "next"},
      {"\nnext", 1, 1, "next"},  {"\n", 0, 0, ""},  {"", 1, 0, ""},
      {"maybe\n", 1, 0, ""},     {"yes", 0, 1, ""}, {"?\nJ\nnext", 0, 1, "next"},
      {"?", 1, 0, ""},           {"?\n", 1, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Harness h;
    h.Init();
    Input input(c.input);
    h.io.in = input.stream();
    EXPECT_EQ(AskIf(h.io, "Create file", c.defaultValue), c.answer);
    // The answer's whole line has been consumed and nothing beyond it, so the next question starts
    // on a new line.
    EXPECT_EQ(input.Rest(), c.rest);
    const std::string prompt =
        std::string("Create file (Y/N/?) [") + (c.defaultValue ? 'Y' : 'N') + "]? ";
    // Only the start is compared, as the rows with "?" print the help and a second prompt behind
    // it.
    EXPECT_EQ(h.out.Text().substr(0, prompt.size()), prompt);
  }
}

TEST_F(SupportTest, AskIfHelpAndAskAgain) {
  Input input("?\nn\n");
  io.in = input.stream();
  EXPECT_EQ(AskIf(io, "Go", 1), 0);
  EXPECT_EQ(h.out.Text(),
            "Go (Y/N/?) [Y]?   > Answer with Y or N followed by the <ENTER> key.\n"
            "  > Answering with only <ENTER> key results in the value given between the [].\n"
            "  > Answering with end_of_file results in NO.\n"
            "Go (Y/N/?) [Y]? ");
}

TEST(SupportConsole, AskInt) {
  struct Case {
    const char* input;
    int answer;
    int errors;  // "Value in error" lines
  };
  // An empty line and the end of the input both give the default 3. A wrong answer is reported and
  // asked again: "0" and "11" lie outside 1 to 10, so "10" comes after two errors. When the input
  // ends after a wrong answer, the default is returned with that one error.
  const Case cases[] = {
      {"5\n", 5, 0},          {"\n", 3, 0},   {"", 3, 0},   {"abc\n7\n", 7, 1},
      {"0\n11\n10\n", 10, 2}, {"11\n", 3, 1}, {"-1", 3, 1}, {"8", 8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Harness h;
    h.Init();
    Input input(c.input);
    h.io.in = input.stream();
    EXPECT_EQ(AskInt(h.io, "Diagram", 3, 1, 10), c.answer);
    // Each prompt first clears the screen line: back to the first column, 79 blanks over it, and
    // back again.
    EXPECT_NE(h.out.Text().find("\r" + std::string(79, ' ') + "\rDiagram (1..10)[3]? "),
              std::string::npos);
    std::string errors = h.err.Text();
    int count = 0;
    for (size_t at = errors.find("\aValue in error: "); at != std::string::npos;
         at = errors.find("\aValue in error: ", at + 1)) {
      ++count;
    }
    EXPECT_EQ(count, c.errors);
  }
}

TEST(SupportConsole, AskIntEchoesTheAnswerInTestMode) {
  Harness h;
  h.Init({"-testmode"});
  Input input("5\n");
  h.io.in = input.stream();
  EXPECT_EQ(AskInt(h.io, "N", 3, 1, 10), 5);
  // The echoed line ends in the default, 3, although the call returns 5.
  EXPECT_NE(h.out.Text().find(" answer(1/53): <5>   default: 3  >> 3\n"), std::string::npos);
}

TEST(SupportConsole, PressEnter) {
  struct Case {
    const char* input;
    int quit;
    const char* rest;
  };
  // A "q" or "x" anywhere in the line asks to quit, as in "abc q", and "X" works too. "hello" has
  // neither, and the end of the input does not count as a wish to quit.
  const Case cases[] = {
      {"\nnext", 0, "next"}, {"abc q\nnext", 1, "next"}, {"X\n", 1, ""}, {"x", 1, ""},
      {"", 0, ""},           {"hello\n", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Harness h;
    h.Init();
    Input input(c.input);
    h.io.in = input.stream();
    PressEnter(h.io);
    EXPECT_EQ(h.io.QuitRequested, c.quit);
    // The full line is read, not just the letter that decides, so no leftover answers the next
    // question.
    EXPECT_EQ(input.Rest(), c.rest);
    EXPECT_EQ(h.out.Text(), "\rPress <ENTER> to continue ... ");
  }
}

// ---------------------------------------------------------------------------
// Paths

TEST_F(SupportTest, FormatSlashes) {
  struct Case {
    const char* text;
    char slash;
    const char* expected;
  };
  // Both kinds of slash become the wanted one and repeated ones shrink to one, so "/\\//root\\"
  // gives "/root/". A leading "./" is removed only when another slash follows: "./x/y" becomes
  // "x/y", but "./a" stays. ".." is left alone.
  const Case cases[] = {
      {"a/b//c", '\\', "a\\b\\c"},    {".\\x\\y", '\\', "x\\y"},
      {".\\a", '\\', ".\\a"},         {"a\\b\\\\c", '/', "a/b/c"},
      {"./x/y", '/', "x/y"},          {"./a", '/', "./a"},
      {"/\\//root\\", '/', "/root/"}, {"", '/', ""},
      {"..\\up/x", '/', "../up/x"},
  };
  for (const Case& c : cases) {
    CheckedString<20> s(c.text);
    FormatSlashes(io, s.data(), c.slash);
    EXPECT_EQ(s, c.expected) << c.text;
  }
}

class SupportPaths : public SupportTest {
 protected:
  void SetUp() override {
    // The base class initialises the library, which the path functions need; an override does not
    // do that by itself.
    SupportTest::SetUp();
    root = files.path();
    std::filesystem::create_directory(root + "/Sub");
    // Folder and file are given mixed case on purpose, so that a name in plain lower or upper case
    // can only be found by the search that ignores case.
    std::ofstream(root + "/Sub/File.VEK") << "V\n";
    std::ofstream(root + "/plain.vek") << "V\n";
  }
  TempDir files;
  std::string root;
};

TEST_F(SupportPaths, PathExistIgnoresLetterCase) {
  struct Case {
    std::string name;
    int exists;
    std::string found;
  };
  // A name that matches as written is returned unchanged, even with "//" and "/./" in it;
  // otherwise the found spelling replaces it, and backslashes are accepted as separators. Folders
  // do not count as existing, in either spelling. Whatever is not found comes back as it was
  // given, without a partly corrected folder: "/sub/missing.vek" does not become
  // "/Sub/missing.vek".
  const Case cases[] = {
      {root + "/plain.vek", 1, root + "/plain.vek"},
      {root + "/PLAIN.VEK", 1, root + "/plain.vek"},
      {root + "/sub/file.vek", 1, root + "/Sub/File.VEK"},
      {root + "\\SUB\\file.Vek", 1, root + "/Sub/File.VEK"},
      {root + "//Sub/./File.VEK", 1, root + "//Sub/./File.VEK"},
      {root + "/Sub", 0, root + "/Sub"},
      {root + "/sub", 0, root + "/sub"},
      {root + "/sub/missing.vek", 0, root + "/sub/missing.vek"},
      {root + "/none/file.vek", 0, root + "/none/file.vek"},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathExist(io, c.name.c_str()), c.exists) << c.name;
    char found[256];
    // Must agree with PathExist for each name; the only difference is that it also hands back the
    // resolved name.
    EXPECT_EQ(ResolvePath(io, c.name.c_str(), found), c.exists) << c.name;
    EXPECT_EQ(std::string(found), c.found) << c.name;
  }
}

TEST_F(SupportPaths, FindPathIgnoringCase) {
  char out[256];
  ASSERT_TRUE(FindPathIgnoringCase(io, (root + "/SUB/file.vek").c_str(), out));
  EXPECT_EQ(std::string(out), root + "/Sub/File.VEK");
  EXPECT_FALSE(FindPathIgnoringCase(io, (root + "/nothing/file.vek").c_str(), out));
  // On failure the output is emptied, in contrast to ResolvePath, which returns the name it was
  // given.
  EXPECT_STREQ(out, "");
}

}  // namespace
}  // namespace vek
