// The language server's answer time: from a change of the 100-diagram book
// of bench/generate.py (100,000 drawing commands) sent to the server over
// its pipes to the diagnostics for that change, the quiet time the server
// waits after a change included. Beside it, in the same run: the analysis
// alone (the converter's run in process on the text), and vektops
// converting the same file, which is what :make in an editor would cost.
//   build/release/lsp_bench [changes, default 21]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "lsp/analysis.h"
#include "lsp/json_rpc.h"
#include "lsp/language_server.h"

extern char** environ;

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Frames the message as the protocol asks: the length counts the bytes of the body, not its
// characters. The flush matters because the stream is buffered; without it the server could wait
// for a message still held here while DiagnosticsOf waits for the answer.
void Send(std::FILE* to, const json& message) {
  const std::string body = message.dump();
  std::fprintf(to, "Content-Length: %zu\r\n\r\n%s", body.size(), body.c_str());
  std::fflush(to);
}

// The next diagnostics of `version`; null when the server's output ends.
json DiagnosticsOf(std::FILE* from, int version) {
  std::string body;
  std::string problem;
  while (vek::lsp::ReadFrame(from, body, problem) == vek::lsp::FrameResult::kMessage) {
    const json message = json::parse(body, nullptr, false);
    // Replies to requests, other notifications and diagnostics of other versions are read and
    // dropped. A message without a version counts as -1, which matches none asked for, since
    // versions start at 1.
    if (message.value("method", "") == "textDocument/publishDiagnostics" &&
        message["params"].value("version", -1) == version) {
      return message["params"]["diagnostics"];
    }
  }
  // Null is distinct from an empty array, which means that the server answered and found nothing
  // wrong.
  return json();
}

json Change(const std::string& uri, int version, int line, const std::string& text, bool remove) {
  json change;
  change["range"] = json{{"start", {{"line", line}, {"character", 0}}},
                         {"end", {{"line", remove ? line + 1 : line}, {"character", 0}}}};
  change["text"] = text;
  return json{{"jsonrpc", "2.0"},
              {"method", "textDocument/didChange"},
              {"params",
               {{"textDocument", {{"uri", uri}, {"version", version}}},
                {"contentChanges", json::array({change})}}}};
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is no number becomes 0 and is raised to 1, so `times` has at least one entry for
  // max_element below.
  const int changes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("lsp_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string work = dir.string();
  const std::string generate = std::string(VEK_SOURCE_DIR) + "/bench/generate.py";
  // Only the sign of the result counts here; the time itself is not used.
  if (vek::bench::TimeProgram({"python3", generate, "--out-dir", work, "--diagrams", "100",
                               "--commands", "1000", "--no-pic", "--name", "book"},
                              work) < 0) {
    std::printf("bench/generate.py failed (is python3 installed?)\n");
    return 1;
  }
  const std::string path = (dir / "book.vek").string();
  std::ostringstream read;
  read << std::ifstream(path).rdbuf();
  const std::string text = read.str();

  // The baselines.
  std::vector<double> converted;
  std::vector<double> analysed;
  for (int i = 0; i < 5; ++i) {
    converted.push_back(1000 * vek::bench::TimeProgram({VEKTOPS_PATH, "book.vek"}, work));
    const Clock::time_point start = Clock::now();
    const vek::lsp::Analysis analysis = vek::lsp::AnalyzeDescription(path, {{path, text}});
    // The time is taken before `analysis` goes out of scope, so freeing it is not counted.
    analysed.push_back(MillisecondsSince(start));
  }

  int in[2];
  int out[2];
  // `in` feeds the server's standard input and `out` carries its standard output. Close-on-exec
  // keeps the original descriptors out of the server; the copies made by dup2 as 0 and 1 stay open
  // there.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return 1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  pid_t pid = 0;
  char* words[] = {const_cast<char*>(VEK_LSP_PATH), nullptr};
  if (posix_spawn(&pid, VEK_LSP_PATH, &actions, nullptr, words, environ) != 0) {
    std::printf("cannot start %s\n", VEK_LSP_PATH);
    return 1;
  }
  posix_spawn_file_actions_destroy(&actions);
  // The server's ends are closed here so that reading `from` reaches end of file when the server
  // exits, instead of blocking on a write end this process still holds.
  close(in[0]);
  close(out[1]);
  std::FILE* to = fdopen(in[1], "w");
  std::FILE* from = fdopen(out[0], "r");
  const std::string uri = vek::lsp::UriOfPath(path);
  // The reply is not awaited here; DiagnosticsOf passes over it while looking for version 1.
  Send(to, {{"jsonrpc", "2.0"},
            {"id", 1},
            {"method", "initialize"},
            {"params", {{"capabilities", json::object()}}}});
  Send(to, {{"jsonrpc", "2.0"},
            {"method", "textDocument/didOpen"},
            {"params",
             {{"textDocument",
               {{"uri", uri}, {"languageId", "vek"}, {"version", 1}, {"text", text}}}}}});
  // The clock starts once Send has written the whole book, whereas the changes below start theirs
  // before sending.
  const Clock::time_point opened = Clock::now();
  if (DiagnosticsOf(from, 1).is_null()) {
    std::printf("vek-lsp gave no diagnostics\n");
    return 1;
  }
  const double openTime = MillisecondsSince(opened);
  // Changes in the middle of the book: an error written, then taken out.
  const int line = static_cast<int>(std::count(text.begin(), text.end(), '\n') / 2);
  std::vector<double> times;
  bool right = true;
  // Versions continue from the 1 of didOpen. Even ones insert the bad line and odd ones remove it
  // again, so each change starts from a known text. With 21 changes they run from 2 to 22, and the
  // last leaves the error in.
  for (int version = 2; version < 2 + changes; ++version) {
    const bool add = version % 2 == 0;
    const Clock::time_point start = Clock::now();
    Send(to, Change(uri, version, line, add ? "LQ 0 0 1 1\n" : "", !add));
    const json diagnostics = DiagnosticsOf(from, version);
    times.push_back(MillisecondsSince(start));
    // An insertion must give exactly one diagnostic and a removal none. Null, from a server that
    // has stopped, is no array and fails too; one wrong answer settles the result for the whole
    // run.
    right = right && diagnostics.is_array() && diagnostics.size() == (add ? 1u : 0u);
  }
  Send(to, {{"jsonrpc", "2.0"}, {"id", 2}, {"method", "shutdown"}});
  Send(to, {{"jsonrpc", "2.0"}, {"method", "exit"}});
  // Both pipes are closed before the wait, so a server still reading its input meets its end.
  std::fclose(to);
  std::fclose(from);
  int status = 0;
  waitpid(pid, &status, 0);
  std::filesystem::remove_all(dir);

  std::printf("book:        100 diagrams, 100,000 drawing commands (%zu bytes)\n", text.size());
  std::printf("vektops:     converting it to PostScript, median of 5: %.1f ms\n",
              vek::bench::Median(converted));
  std::printf("analysis:    the converter's run in process on the text, median of 5: %.1f ms\n",
              vek::bench::Median(analysed));
  std::printf("vek-lsp:     diagnostics after opening it: %.1f ms\n", openTime);
  std::printf(
      "vek-lsp:     change to diagnostics over the pipes, %d changes: median %.1f ms,"
      " slowest %.1f ms (%s 150 ms)%s\n",
      changes, vek::bench::Median(times), *std::max_element(times.begin(), times.end()),
      *std::max_element(times.begin(), times.end()) <= 150 ? "within" : "ABOVE",
      right ? "" : "; WRONG diagnostics");
  // The exit code reflects only whether the diagnostics were right; exceeding 150 ms is printed
  // but does not fail the run.
  return right ? 0 : 1;
}
