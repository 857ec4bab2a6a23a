// Tests of the program frame (prog_io): run switches, the trace file, the fatal
// stop and the header and trailer lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/paths.h"
#include "support/prog_io.h"
#include "tests/support/test_support.h"

namespace vek {
namespace {

using testing::ExitStatus;
using testing::ProgIoHarness;
using testing::ReadWholeFile;
using testing::SupportTest;

TEST(SupportProgIo, RunSwitches) {
  struct Case {
    std::vector<const char*> args;
    int traceLevel, testMode, batchMode, checkAll;
  };
  // The last trace switch wins and a bare -trace means level 1, so "-trace3", "-trace" ends at 1.
  // "-trace1", "-trace10" and "-tracex" match no switch and leave the level at -1, as does "trace"
  // without its dash. Case is ignored.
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
    ProgIoHarness h;
    h.Init(c.args);
    EXPECT_EQ(h.io.TraceLevel, c.traceLevel);
    EXPECT_EQ(h.io.TestMode, c.testMode);
    EXPECT_EQ(h.io.BatchMode, c.batchMode);
    EXPECT_EQ(h.io.CheckAllStrings, c.checkAll);
    // Words that are no switch, the empty one included, are passed over and do not ask the program
    // to quit.
    EXPECT_EQ(h.io.QuitRequested, 0);
  }
}

TEST(SupportProgIo, BatchFromEnvironmentInAnyCase) {
  struct Case {
    const char* value;
    int batch;
  };
  // The value is compared whole, ignoring case: "yEs" turns batch mode on, but "yes " with its
  // trailing blank does not.
  for (const Case c : {Case{"yEs", 1}, Case{"YES", 1}, Case{"no", 0}, Case{"yes ", 0}}) {
    SCOPED_TRACE(c.value);
    ProgIoHarness h;
    h.env["BATCH"] = c.value;
    h.Init();
    EXPECT_EQ(h.io.BatchMode, c.batch);
    EXPECT_EQ(h.io.AlarmCharacter, c.batch ? ' ' : '\a');
    // A message goes to the output stream in both modes; batch mode adds a copy on the error
    // stream.
    h.io.PrintMessage("n=%d\n", 7);
    EXPECT_EQ(h.out.Text(), "n=7\n");
    EXPECT_EQ(h.err.Text(), c.batch ? "n=7\n" : "");
  }
}

TEST(SupportProgIo, GetSymbolLooksUpTheUpperCasedName) {
  ProgIoHarness h;
  h.env["EDITOR"] = "vi";
  EXPECT_EQ(h.io.GetSymbol("editor"), "vi");
  // An unset name gives an empty string here, where Environment gives a null pointer.
  EXPECT_EQ(h.io.GetSymbol("Missing"), "");
}

// The raw lookup takes the name as spelt, and asks the process only when no
// seam is set.
TEST(SupportProgIo, EnvironmentAsksTheSeamUnderTheNameAsSpelt) {
  ProgIoHarness h;
  h.env["TMPDIR"] = "/seam";
  EXPECT_STREQ(h.io.Environment("TMPDIR"), "/seam");
  EXPECT_EQ(h.io.Environment("tmpdir"), nullptr);
  EXPECT_EQ(h.io.Environment("HOME"), nullptr);  // fenced off
  ProgIo bare;
  // This first lookup shows that the name is free, so the value seen below can only come from
  // setenv.
  EXPECT_EQ(bare.Environment("VEK_SURELY_NOT_SET"), nullptr);
  ASSERT_EQ(setenv("VEK_SURELY_NOT_SET", "process", 1), 0);
  // The value is copied before unsetenv, because a pointer into the environment may not outlive
  // the change.
  const std::string seen = bare.Environment("VEK_SURELY_NOT_SET");
  unsetenv("VEK_SURELY_NOT_SET");
  EXPECT_EQ(seen, "process");
}

TEST(SupportProgIo, TraceFileRecordsLevelsUpToTheTraceLevel) {
  ProgIoHarness h;
  h.Init({"-trace3", "x.vek"});
  // This level lies above 3, so the record is dropped. If it were written, it would stand between
  // the ARGV 2 line and the VekDraw record and break the comparison of the end.
  h.io.Trace("VekLdraw", "DrawLineInStyle", 1, trace_level::kLanguage, "never");
  h.io.Trace("VekDraw", "main", 1, 3, "v=%d <%s>", 7, "a");
  // Level 0 is recorded as level 1, as the last expected line shows.
  h.io.Trace("VekToPs", "main", 1, 0);
  const std::string trace = ReadWholeFile(h.TracePath());
  // What follows "Compiled at " varies from build to build, so only the start and the end of the
  // file are compared.
  const std::string expectedStart = "Trace level is 3\n 1 TzProgIo.InitializeTzProgIo Compiled at ";
  EXPECT_EQ(trace.substr(0, expectedStart.size()), expectedStart);
  const std::string expectedEnd =
      "\n   ARGV 0 : vekdraw\n   ARGV 1 : -trace3\n   ARGV 2 : x.vek\n"
      " 3 VekDraw.main v=7 <a>\n 1 VekToPs.main\n";
  // The sizes are unsigned: with a shorter trace the subtraction below would wrap and substr would
  // throw.
  ASSERT_GE(trace.size(), expectedEnd.size());
  EXPECT_EQ(trace.substr(trace.size() - expectedEnd.size()), expectedEnd);
  EXPECT_EQ(h.out.Text(), "");
}

TEST(SupportProgIo, NoTraceFileWithoutTraceSwitch) {
  ProgIoHarness h;
  h.Init();
  h.io.Trace("VekDraw", "main", 1, 1);
  EXPECT_FALSE(std::filesystem::exists(h.TracePath()));
}

TEST(SupportProgIo, UncreatableTraceFileTurnsTracingOffSilently) {
  ProgIoHarness h;
  h.env["TRACEFILE"] = h.dir.path() + "/no/such/dir/trace.tmp";
  h.Init({"-trace9"});
  EXPECT_FALSE(h.io.Tracing(1));
  h.io.Trace("VekDraw", "main", 1, 1);
  EXPECT_EQ(h.out.Text(), "");
  EXPECT_EQ(h.err.Text(), "");
}

// A trace that cannot be written is said once, then tracing stops.
TEST(SupportProgIo, TraceThatCannotBeWrittenIsReportedOnce) {
  ProgIoHarness h;
  // On Linux this device opens normally but fails writes with "no space left", so the test gets
  // past creating the file and reaches the write error.
  h.env["TRACEFILE"] = "/dev/full";
  h.Init({"-trace9"});
  h.io.Trace("VekDraw", "main", 1, 1);
  h.io.Trace("VekDraw", "main", 1, 1);
  EXPECT_EQ(h.out.Text(), "Can't write trace file /dev/full: No space left on device\n");
  EXPECT_FALSE(h.io.Tracing(1));
}

TEST(SupportProgIo, UseBeforeInitializeIsTheFatalStop) {
  ProgIoHarness h;
  // Initialize has not run, so the program name in the banner is still empty.
  EXPECT_EQ(ExitStatus([&] { h.io.CheckNonAscii(0); }), 255);
  // The third argument, 0, says that the calling module is not initialized; that stops the program
  // even with tracing off. The message cuts the procedure name at its first blank, giving
  // "ReadLine".
  EXPECT_EQ(ExitStatus([&] { h.io.Trace("VekLfile", "ReadLine of x", 0, 4); }), 255);
  char path[] = "a/b";
  EXPECT_EQ(ExitStatus([&] { FormatSlashes(h.io, path, kSlash); }), 255);
  EXPECT_EQ(h.out.Text(),
            "\n >>> Program \"\" stopped because of:\nTzProgIo.CheckNonAscii not Initialized\n"
            "\n >>> Program \"\" stopped because of:\nVekLfile.ReadLine not Initialized\n"
            "\n >>> Program \"\" stopped because of:\nTzProgIo.FormatSlashes not Initialized\n");
}

TEST_F(SupportTest, StopProgramShowsBannerAndReason) {
  EXPECT_EQ(ExitStatus([&] { io.StopProgram("File %s absent", "x.vek"); }), 255);
  EXPECT_EQ(h.out.Text(), "\n >>> Program \"VekDraw\" stopped because of:\nFile x.vek absent\n");
}

TEST_F(SupportTest, HeaderShowsNewestDateWithDashes) {
  EXPECT_EQ(std::string(io.ProgramHeaderString()),
            "VekDraw   (4.10  1999-08-24) " + std::string(50, '_'));
  io.CheckUpdate("19990911");
  io.CheckUpdate("19981119");
  // Building the header also rewrites NewestDate itself with dashes, which the check of that field
  // below relies on.
  const std::string header = io.ProgramHeaderString();
  EXPECT_EQ(header, "VekDraw   (4.10  1999-09-11) " + std::string(50, '_'));
  // The text before the underscores takes 29 columns, and 29 + 50 = 79.
  EXPECT_EQ(header.size(), 79u);
  EXPECT_EQ(io.NewestDate, "1999-09-11");
  io.ProgramHeader(h.out.stream());
  EXPECT_EQ(h.out.Text(), "\n" + header + "\n\n");
  // A plain date compares above the dashed one of the same day.
  io.CheckUpdate("19990911");
  // The dates are compared as text: after the common "1999" comes '0' against '-', and '0' sorts
  // higher, so the plain form replaces the dashed one.
  EXPECT_EQ(io.NewestDate, "19990911");
}

TEST_F(SupportTest, TrailerFillsSeventyNineColumns) {
  io.ProgramTrailer(h.out.stream());
  const std::string expected =
      "\nVekDraw " + std::string(31, '_') + " Ready " + std::string(33, '_') + "\n";
  // The columns are 8 for the name and its blank, 31 underscores, 7 for " Ready " and 33
  // underscores: 79 between the two newlines.
  EXPECT_EQ(h.out.Text(), expected);
  EXPECT_EQ(expected.size(), 1u + 79u + 1u);
}

TEST(SupportProgIo, ProgramDateNewerThanModuleDateWins) {
  ProgIoHarness h;
  // Initialize is called directly to choose a program date later than the module's own. The
  // version is cut to its first 20 characters.
  h.io.Initialize("VekToPs", "20010101", "a version longer than twenty", 0, nullptr);
  EXPECT_EQ(h.io.NewestDate, "20010101");
  EXPECT_EQ(h.io.ProgramVersion, "a version longer tha");
}

}  // namespace
}  // namespace vek
