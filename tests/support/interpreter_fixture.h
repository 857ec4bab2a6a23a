// End-to-end runs of the interpreter for tests: a description file in, the
// recorded device calls out. A run goes the way the converter goes: the
// modules are initialised with a command line, the parameters scanned, the
// header checked, the commands interpreted and the last diagram closed.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "device/recording_device.h"
#include "state/state.h"
#include "tests/support/test_support.h"

namespace vek::testing {

/// What one run produced.
struct InterpreterRun {
  int headerOk = 0;
  /// Status of a ProgramExit that ended the run; -1 when none did.
  int exitStatus = -1;
  /// The device calls, one a line, with the description's directory shown
  /// as "<dir>".
  std::string log;
  /// The ReportError lines only.
  std::vector<std::string> errors;
  /// Console output (standard output of the program), directory as "<dir>".
  std::string console;
  /// The header values and one line per closed diagram of the table.
  std::string summary;

  /// The text a golden ".calls" file holds for this run.
  std::string Golden() const;
};

/// A fresh context and recording device with the environment fenced off:
/// only the variables set in `env` are seen, besides TMPDIR; the trace file
/// goes into a temporary directory.
class Interpreter {
 public:
  using DeviceFactory = std::function<std::unique_ptr<RecordingDevice>(Context&)>;
  explicit Interpreter(DeviceFactory makeDevice = nullptr);
  ~Interpreter();
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  /// InitializeVekLGlbl and ScanProgramParameters with the command line
  /// "VekToPs" followed by args.
  void Start(const std::vector<std::string>& args);
  /// Start with the file and args, then the run of the converter. The
  /// hook, when given, runs after the parameters were scanned.
  InterpreterRun Run(const std::string& path, const std::vector<std::string>& args = {},
                     const std::function<void(Context&)>& beforeRun = nullptr);
  /// Console output so far.
  std::string Console() const;

  Context c;
  std::unique_ptr<RecordingDevice> device;
  std::map<std::string, std::string> env;

 private:
  ConsoleCapture console_;
  TempDir scratch_;
};

/// The standard header of a level 3 file, ending with ENDOFHEADER.
extern const char* const kTestHeader;

/// Writes header + commands as dir/main.vek and runs it.
InterpreterRun RunDescription(const TempDir& dir, const std::string& commands,
                              const std::vector<std::string>& args = {},
                              const std::function<void(Context&)>& beforeRun = nullptr);

/// The command-line arguments a golden description asks for on a header
/// line "*args ..." (none when there is no such line).
std::vector<std::string> ArgsFromHeader(const std::string& path);


}  // namespace vek::testing
