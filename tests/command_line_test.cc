// The programs as command-line tools: the information switches, and the
// error lines on standard error that editors jump to.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/interpreter_fixture.h"
#include "tests/support/program_run.h"

namespace {

using vek::testing::kVekDraw;
using vek::testing::kVekToPs;
using vek::testing::ProgramRun;
using vek::testing::ReadWholeFile;
using vek::testing::RunProgram;
using vek::testing::TempDir;


struct Program {
  const char* name;
  const char* path;
};
const Program kPrograms[] = {{"vektops", kVekToPs}, {"vekdraw", kVekDraw}};

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// Asked for help or the version, a program prints it and does nothing else:
// no banner, no trace file although -trace is given, no window (the only
// video driver allowed has no display, so opening one would end with status
// 1 and a message), no file read or made.
TEST(InfoSwitches, PrintAndStartNothingElse) {
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.name);
    if (program.path[0] == '\0') continue;
    TempDir folder;
    const std::string name = program.name;
    const std::map<std::string, std::string> env = {
        {"TRACEFILE", folder.path() + "/trace.txt"}, {"SDL_VIDEODRIVER", "x11"}};
    std::string firstHelp;
    for (const char* help : {"--help", "-h", "-?"}) {
      SCOPED_TRACE(help);
      const ProgramRun run =
          RunProgram(program.path, {"-trace", help, "crane"}, folder.path(), env);
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.out.rfind("Usage: " + name + " [SWITCH]... FILE\n", 0), 0u) << run.out;
      EXPECT_NE(run.out.find("\nExit status: 0 "), std::string::npos);
      EXPECT_NE(run.out.find("\nEnvironment: "), std::string::npos);
      EXPECT_NE(run.out.find("See " + name + "(1) and the language reference vek(5).\n"),
                std::string::npos);
      EXPECT_EQ(run.err, "");
      if (firstHelp.empty()) firstHelp = run.out;
      EXPECT_EQ(run.out, firstHelp) << "every help switch prints the same text";
    }
    const ProgramRun version =
        RunProgram(program.path, {"-trace", "--version"}, folder.path(), env);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, name + " (vek) " VEK_VERSION
                                  "\nCopyright (c) 2026 the vek authors. MIT License.\n");
    EXPECT_EQ(version.err, "");
    EXPECT_EQ(FilesIn(folder.path()), std::vector<std::string>{});
  }
}

// The switches a help text lists in its switch column ("  -lang=L, ...");
// a value placeholder is left out ("-lang"). Read by hand: g++ 12 warns
// inside std::regex in the sanitizer build.
std::set<std::string> HelpSwitches(const std::string& help) {
  auto inName = [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '-'; };
  std::set<std::string> names;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  -", 0) != 0) continue;
    // The switch column ends at the first gap of two blanks.
    const std::string column = line.substr(2, line.find("  ", 2) - 2);
    for (size_t at = column.find('-'); at != std::string::npos; at = column.find('-', at)) {
      size_t end = at + 1;
      if (end < column.size() && column[end] == '-') ++end;
      if (end < column.size() && column[end] == '?') {
        ++end;
      } else {
        while (end < column.size() && inName(column[end])) ++end;
      }
      if (column[end - 1] != '-') names.insert(column.substr(at, end - at));
      at = end;
    }
  }
  return names;
}

// Every switch the help names is described in the program's man page, so
// the two cannot drift apart unnoticed.
TEST(InfoSwitches, EverySwitchOfTheHelpIsInTheManPage) {
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.name);
    if (program.path[0] == '\0') continue;
    TempDir folder;
    const std::set<std::string> switches =
        HelpSwitches(RunProgram(program.path, {"--help"}, folder.path()).out);
    const std::string page =
        ReadWholeFile(std::string(VEK_SOURCE_DIR) + "/docs/man/" + program.name + ".1");
    ASSERT_FALSE(page.empty());
    EXPECT_GT(switches.size(), 10u);
    for (const std::string& name : switches) {
      // In a man page every minus of a switch is written "\-".
      std::string inPage;
      for (const char ch : name) inPage += ch == '-' ? std::string("\\-") : std::string(1, ch);
      EXPECT_NE(page.find(inPage), std::string::npos) << name;
    }
  }
}

// Runs the installed completion in bash as the shell would on Tab after
// `words`; returns the offers one a line.
std::string Complete(const TempDir& folder, const std::vector<std::string>& words) {
  std::string script = "source '" + std::string(VEK_SOURCE_DIR) +
                       "/editors/bash-completion/vek'\nCOMP_WORDS=(";
  for (const std::string& word : words) script += "'" + word + "' ";
  script += ")\nCOMP_CWORD=" + std::to_string(words.size() - 1) + "\n_vek " + words[0] +
            "\nprintf '%s\\n' \"${COMPREPLY[@]}\" | sort\n";
  return RunProgram("/bin/bash", {"-c", script}, folder.path()).out;
}

// The completion offers exactly the switches of each program's help (the
// trace levels one by one), and description files and folders otherwise.
TEST(BashCompletion, OffersTheSwitchesOfTheHelpAndDescriptionFiles) {
  if (!std::filesystem::exists("/bin/bash")) GTEST_SKIP() << "no bash";
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.name);
    if (program.path[0] == '\0') continue;
    TempDir folder;
    std::set<std::string> expected =
        HelpSwitches(RunProgram(program.path, {"--help"}, folder.path()).out);
    expected.erase("-?");  // a pattern to the shell: not offered
    for (int level = 3; level <= 8; ++level) expected.insert("-trace" + std::to_string(level));
    std::set<std::string> offered;
    std::istringstream lines(Complete(folder, {program.name, "-"}));
    for (std::string word; std::getline(lines, word);) {
      if (!word.empty() && word.back() == '=') word.pop_back();
      offered.insert(word);
    }
    EXPECT_EQ(offered, expected);

    folder.Write("crane.vek", "");
    folder.Write("Cup.VEK", "");
    folder.Write("notes.txt", "");
    folder.Write("parts/fold.vek", "");
    EXPECT_EQ(Complete(folder, {program.name, ""}), "Cup.VEK\ncrane.vek\nparts\n");
    EXPECT_EQ(Complete(folder, {program.name, "-A4", "c"}), "crane.vek\n");
  }
}

const char* const kMainWithErrors =
    "VekFile\nLevel=3\nModel=* Errors\nAuthor=Tester\nDate=19990331\nEndOfHeader\n"
    "N 1\n"
    "LV 0 0 .Z\n"  // line 8: Z is not defined; the reader stops after it
    ">parts/inner\n"
    "L 0 0 1 1\n";
const char* const kIncludedWithError =
    "VekFile\nLevel=3\nModel=* Inner\nAuthor=Tester\nDate=19990331\nEndOfHeader\n"
    "L 0 0 1 1\n"
    "  FC 9\n";  // line 8, indented: the column counts the blanks

// One line per error on standard error, naming the file the error stands
// in; -no-error-lines leaves only the report on standard output, which the
// error lines do not change.
TEST(ErrorLines, NameTheMainFileAndTheIncludedFile) {
  const std::string expected =
      "t.vek:8:10: error: LV: Point Z not (yet) defined\n"
      "parts/inner.vek:8:8: error: FC: FillColor must be in range 0..7\n";
  struct Case {
    const char* program;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {kVekToPs, {"t"}},
      {kVekDraw, {"-headless", "-keys=\\n\\n\\n\\nQ", "t"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.program);
    if (test.program[0] == '\0') continue;
    TempDir folder;
    folder.Write("t.vek", kMainWithErrors);
    folder.Write("parts/inner.vek", kIncludedWithError);
    const ProgramRun run = RunProgram(test.program, test.args, folder.path());
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.err, expected);

    std::vector<std::string> quiet = test.args;
    quiet.insert(quiet.begin(), "-no-error-lines");
    const ProgramRun without = RunProgram(test.program, quiet, folder.path());
    EXPECT_EQ(without.status, 0);
    EXPECT_EQ(without.err, "");
    if (test.program == kVekToPs) {
      EXPECT_NE(run.out.find("==>> Error on line 8, char 9, in t.vek"), std::string::npos);
      EXPECT_EQ(without.out, run.out);
    }
  }
}

// Where standard output and standard error are one stream (a file or a
// pipe after 2>&1, as vim's :make and Emacs' compile buffer read them), each
// error line still stands on a line of its own although the progress line
// before it ends in a carriage return.
TEST(ErrorLines, StandOnLinesOfTheirOwnInOneStream) {
  if (kVekToPs[0] == '\0') GTEST_SKIP() << "vektops is not built";
  const char* const commands[] = {
      "\"$0\" t > merged.txt 2>&1",
      "\"$0\" t 2>&1 | cat > merged.txt",
  };
  for (const char* command : commands) {
    SCOPED_TRACE(command);
    TempDir folder;
    folder.Write("t.vek", kMainWithErrors);
    folder.Write("parts/inner.vek", kIncludedWithError);
    ASSERT_EQ(RunProgram("/bin/bash", {"-c", command, kVekToPs}, folder.path()).status, 0);
    std::set<std::string> lines;
    std::istringstream merged(ReadWholeFile(folder.path() + "/merged.txt"));
    for (std::string line; std::getline(merged, line);) lines.insert(line);
    EXPECT_EQ(lines.count("t.vek:8:10: error: LV: Point Z not (yet) defined"), 1u);
    EXPECT_EQ(lines.count("parts/inner.vek:8:8: error: FC: FillColor must be in range 0..7"), 1u);
  }
}

// A rejected header ends the conversion with status 1; its error line
// names the header line the check stopped at.
TEST(ErrorLines, NameTheRejectedHeaderLine) {
  if (kVekToPs[0] == '\0') GTEST_SKIP() << "vektops is not built";
  struct Case {
    const char* header;
    const char* expected;
  };
  const Case cases[] = {
      {"VekFile\nLevel=3\nModel=* X\nAuthor=A\nDate=19990331\nColour=red\nEndOfHeader\n",
       "h.vek:6:1: error: Header line in error: COLOUR=red; a header line is Level=3, Model=* "
       "name, Date=YYYYMMDD, Author=name, a comment beginning with *, or EndOfHeader\n"},
      {"VekFile\nLevel=2\nEndOfHeader\n",
       "h.vek:2:1: error: File h.vek is not a correct level 3 .VEK file.\n"},
      {"VekFile\nLevel=3\nModel=* X\nAuthor=A\nDate=19990229\nEndOfHeader\n",
       "h.vek:5:1: error: Date: Date is incorrect/missing; the form is Date=YYYYMMDD, for instance "
       "Date=19990911\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.header);
    TempDir folder;
    folder.Write("h.vek", std::string(test.header) + "N 1\nR 0 0 1 1\n");
    const ProgramRun run = RunProgram(kVekToPs, {"h"}, folder.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, test.expected);
    EXPECT_EQ(RunProgram(kVekToPs, {"-no-error-lines", "h"}, folder.path()).out, run.out);
  }
}

}  // namespace
