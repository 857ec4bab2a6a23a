/*
 * Picks an editor command and runs it as a child process that is not waited for. EditorCommand
 * builds the words, PlanEditorStart puts them behind a terminal command or chooses the session,
 * and EditorLauncher spawns the result and keeps its process id. An id stays on the list until
 * Reap sees that the child has ended; Start and the destructor reap too, without blocking on a
 * running editor.
 */
#include "screen/editor_launch.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "state/state.h"

extern char** environ;

namespace vek {

namespace {

bool IsExecutable(const std::string& path) {
  return !path.empty() && access(path.c_str(), X_OK) == 0;
}

/// The editor program in the viewer's own directory, else on PATH; "" when
/// there is none.
std::string FindEditorProgram(Context& c) {
  // No slash is added, so ProgramDirectory must end with one.
  std::string own = std::string(c.program.ProgramDirectory.c_str()) + kEditorProgram;
  if (!c.program.ProgramDirectory.empty() && IsExecutable(own)) return own;
  const std::string path = c.io.GetSymbol("PATH");
  std::string::size_type start = 0;
  // An empty entry means the current directory. The <= gives a trailing colon its entry too:
  // "/bin:" yields /bin and then ".", and an empty PATH yields "." alone.
  while (start <= path.size()) {
    std::string::size_type end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string directory = path.substr(start, end - start);
    if (directory.empty()) directory = ".";
    const std::string candidate = directory + "/" + kEditorProgram;
    if (IsExecutable(candidate)) return candidate;
    start = end + 1;
  }
  return "";
}

// The attributes of a child that outlives the wait: the signals the viewer
// ignores or blocks are the child's own again, and a detached one leads a
// session of its own, so that neither the viewer's end nor its terminal's
// Ctrl-C reaches it.
class SpawnAttributes {
 public:
  explicit SpawnAttributes(bool ownSession) {
    posix_spawnattr_init(&attributes_);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (ownSession) flags |= POSIX_SPAWN_SETSID;
    // The mask and default set below count only because these flags are set.
    posix_spawnattr_setflags(&attributes_, flags);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes_, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    // Ignored signals stay ignored across exec, unlike handlers, so they are reset by name.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD}) sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes_, &defaults);
    posix_spawn_file_actions_init(&actions_);
    if (ownSession) {
      posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
  }
  ~SpawnAttributes() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  const posix_spawnattr_t* attributes() const { return &attributes_; }
  const posix_spawn_file_actions_t* actions() const { return &actions_; }

 private:
  posix_spawnattr_t attributes_;
  posix_spawn_file_actions_t actions_;
};

}  // namespace

std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char ch : text) {
    // isspace is undefined for negative char values other than EOF, hence the cast.
    if (std::isspace(static_cast<unsigned char>(ch))) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += ch;
    }
  }
  // The last word may have no blank after it to push it.
  if (!word.empty()) words.push_back(word);
  return words;
}

std::string JoinWords(const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& word : words) {
    if (!joined.empty()) joined += ' ';
    joined += word;
  }
  return joined;
}

std::vector<std::string> EditorCommand(Context& c, const char* name, int line) {
  // An included file's name comes from the description; one that begins
  // with "-" must not reach the editor as an option.
  const std::string fileName = name[0] == '-' ? std::string("./") + name : std::string(name);
  const std::string program = FindEditorProgram(c);
  if (!program.empty()) return {program, fileName, std::to_string(line)};
  std::vector<std::string> words = SplitWords(c.io.GetSymbol("VISUAL"));
  if (words.empty()) words = SplitWords(c.io.GetSymbol("EDITOR"));
  if (words.empty()) return {};
  words.push_back("+" + std::to_string(line));
  words.push_back(fileName);
  return words;
}

EditorStart PlanEditorStart(const std::vector<std::string>& command,
                            const std::vector<std::string>& terminal, bool onTerminal) {
  EditorStart start;
  if (!terminal.empty()) {
    // With {xterm, -e} and {vim, +12, crane.vek} the argv is xterm -e vim +12 crane.vek, and
    // ownSession keeps its default true.
    start.argv = terminal;
    start.argv.insert(start.argv.end(), command.begin(), command.end());
    return start;
  }
  start.argv = command;
  start.ownSession = !onTerminal;
  return start;
}

// Collects what has ended; editors still running are neither killed nor awaited.
EditorLauncher::~EditorLauncher() { Reap(); }

std::string EditorLauncher::Start(const EditorStart& start) {
  Reap();
  if (start.argv.empty()) return "No editor command";
  std::vector<char*> argv;
  // The pointers borrow from start.argv, which must stay unchanged until the spawn returns.
  for (const std::string& word : start.argv) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  const SpawnAttributes spawn(start.ownSession);
  std::fflush(nullptr);
  pid_t child = 0;
  const int error =
      posix_spawnp(&child, argv[0], spawn.actions(), spawn.attributes(), argv.data(), environ);
  // posix_spawnp returns the error number itself, so errno is not consulted. Only a started child
  // reaches the list.
  if (error != 0) return "Can't start " + start.argv.front() + ": " + std::strerror(error);
  running_.push_back(child);
  return "";
}

size_t EditorLauncher::Reap() {
  running_.erase(std::remove_if(running_.begin(), running_.end(),
                                [](pid_t child) {
                                  int status = 0;
                                  const pid_t done = waitpid(child, &status, WNOHANG);
                                  // A result of 0 means still running, so the id stays. ECHILD
                                  // means there is no such child left to wait for, and keeping the
                                  // id would count it as running for ever.
                                  return done == child || (done < 0 && errno == ECHILD);
                                }),
                 running_.end());
  return running_.size();
}

}  // namespace vek
