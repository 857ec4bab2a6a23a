// The editor the viewer hands the description to: which command it is, and
// starting it beside the page preview without waiting for it, so that the
// preview goes on showing every save. The step view runs the same command
// and waits (viewer_dialogue).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace vek {

struct Context;

/// The editor program the user may put beside the viewer or on PATH; it
/// gets the description file and the line number.
constexpr const char* kEditorProgram = "vekedit";
/// The variable that names a terminal to run the editor in, with the
/// switch after which the terminal takes a command ("xterm -e").
constexpr const char* kTerminalVariable = "VEK_TERMINAL";

/// The words of a variable like EDITOR="emacs -nw": split on blanks, no
/// shell quoting.
std::vector<std::string> SplitWords(const std::string& text);
std::string JoinWords(const std::vector<std::string>& words);

/// The editor command for a file and line: the editor program with both as
/// arguments, or the user's $VISUAL / $EDITOR with "+line" and the file.
/// Empty when none is known.
std::vector<std::string> EditorCommand(Context& c, const char* name, int line);

/// How an editor is started beside the preview.
struct EditorStart {
  std::vector<std::string> argv;
  /// In a session of its own with its input from /dev/null: it lives on
  /// apart from the viewer's terminal (a graphical editor, or one in a
  /// terminal window of its own).
  bool ownSession = true;
};

/// The editor `command` inside the `terminal` command when one is given
/// (the words of VEK_TERMINAL); otherwise on the viewer's own terminal when
/// `onTerminal` (a terminal editor works there, a graphical one ignores
/// it), else in a session of its own.
EditorStart PlanEditorStart(const std::vector<std::string>& command,
                            const std::vector<std::string>& terminal, bool onTerminal);

/// Editors started and not waited for; those that ended are reaped.
class EditorLauncher {
 public:
  EditorLauncher() = default;
  ~EditorLauncher();
  EditorLauncher(const EditorLauncher&) = delete;
  EditorLauncher& operator=(const EditorLauncher&) = delete;

  /// Starts the editor (no shell, the argument vector as it is) and comes
  /// back at once; "" when it started, else why not ("Can't start gvim: No
  /// such file or directory").
  std::string Start(const EditorStart& start);
  /// Reaps the editors that ended, without waiting; how many still run.
  size_t Reap();

 private:
  std::vector<pid_t> running_;
};

}  // namespace vek
