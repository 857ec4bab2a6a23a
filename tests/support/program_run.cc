/*
 * Runs a program in a child process and returns its exit status and both outputs. The standard
 * streams are files rather than pipes, so the parent can simply wait and read them afterwards,
 * however much the child writes.
 */
#include "tests/support/program_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/interpreter_fixture.h"

namespace vek::testing {

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& folder, const std::map<std::string, std::string>& env,
                      const std::string& input) {
  // The captured streams live beside the folder, not in it: a test may
  // check that the program leaves its folder as it was.
  TempDir streams;
  const std::string inPath = streams.Write("in", input);
  const std::string outPath = streams.path() + "/out";
  const std::string errPath = streams.path() + "/err";
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers refer to the strings in words, which must not change from here on.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child == 0) {
    const int in = open(inPath.c_str(), O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The stream files are opened before the change of folder, so a relative temporary path still
    // works. _exit leaves without running the exit handlers copied from the test process.
    if (in < 0 || out < 0 || err < 0 || chdir(folder.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (const char* name :
         {"BATCH", "TRACEFILE", "DISPLAY", "WAYLAND_DISPLAY", "VISUAL", "EDITOR"}) {
      unsetenv(name);
    }
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    // The alarm outlasts execv. Its signal ends the program abnormally, so the status stays -1.
    alarm(60);
    execv(program.c_str(), argv.data());
    // Reached only when execv failed; the caller then sees status 127.
    _exit(127);
  }
  ProgramRun run;
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    run.status = WEXITSTATUS(status);
  }
  run.out = ReadWholeFile(outPath);
  run.err = ReadWholeFile(errPath);
  return run;
}

}  // namespace vek::testing
