// vek-lsp: the language server on standard input and output. One thread
// reads the frames as they come, so that a change that arrives during an
// analysis waits in the queue and a cancellation can overtake the request
// it cancels; the main thread answers and runs the analyses when their
// document has been quiet.
#include <unistd.h>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "lsp/json_rpc.h"
#include "lsp/language_server.h"
#include "support/info_switches.h"
#include "support/installation.h"

namespace {

constexpr const char* kHelp =
    "Usage: vek-lsp [--stdio]\n"
    "The language server of the vek description language (LSP 3.17 on standard\n"
    "input and output): errors as you type from the converter's own run,\n"
    "hover, go to definition, references, completion, outline and folding.\n"
    "\n"
    "  --stdio               talk on standard input and output (the default)\n"
    "  -h, --help            print this help and exit\n"
    "  --version             print the version and exit\n"
    "\n"
    "Exit status: 0 after shutdown and exit, 1 when the input ended or exit\n"
    "came without shutdown, 2 for a wrong argument.\n"
    "See vek-lsp(1) and the language reference vek(5).\n";

// What the reading thread hands over: message bodies and bad frames.
struct Inbox {
  std::mutex lock;
  std::condition_variable arrived;
  struct Item {
    bool badFrame = false;
    std::string body;
  };
  std::deque<Item> items;
  bool ended = false;
};

void ReadInput(Inbox& inbox) {
  for (;;) {
    Inbox::Item item;
    std::string problem;
    const vek::lsp::FrameResult result = vek::lsp::ReadFrame(stdin, item.body, problem);
    if (result == vek::lsp::FrameResult::kBadFrame) {
      item.badFrame = true;
      item.body = problem;
    }
    std::lock_guard<std::mutex> hold(inbox.lock);
    if (result == vek::lsp::FrameResult::kEnd) {
      inbox.ended = true;
      inbox.arrived.notify_one();
      return;
    }
    inbox.items.push_back(std::move(item));
    inbox.arrived.notify_one();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (auto request = vek::FindInfoRequest(argc, argv)) {
    if (*request == vek::InfoRequest::kHelp) {
      std::fputs(kHelp, stdout);
    } else {
      std::printf("vek-lsp (vek) %s\n", vek::ProjectVersion());
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--stdio") != 0) {
      std::fprintf(stderr, "vek-lsp: unknown argument %s (see vek-lsp --help)\n", argv[i]);
      return 2;
    }
  }
  // A client that goes away must not kill us in the middle of a write.
  std::signal(SIGPIPE, SIG_IGN);
  std::FILE* protocol = stdout;
  vek::lsp::LanguageServer server(
      [protocol](const std::string& body) { vek::lsp::WriteFrame(protocol, body); });
  // The preview of the same installation, else the one on PATH.
  const std::string beside = vek::ExecutableDirectory() + "vekdraw";
  server.SetPreviewLink(vek::lsp::PreviewLink(
      !vek::ExecutableDirectory().empty() && access(beside.c_str(), X_OK) == 0 ? beside
                                                                              : "vekdraw"));
  // The reader may still wait in its read when main returns: what it uses
  // is never destroyed.
  static Inbox* const shared = new Inbox;
  Inbox& inbox = *shared;
  std::thread reader(ReadInput, std::ref(inbox));
  reader.detach();
  for (;;) {
    std::vector<std::string> bodies;
    std::vector<std::string> badFrames;
    bool ended = false;
    {
      std::unique_lock<std::mutex> hold(inbox.lock);
      auto ready = [&] { return !inbox.items.empty() || inbox.ended; };
      if (auto due = server.NextDue()) {
        inbox.arrived.wait_until(hold, *due, ready);
      } else {
        inbox.arrived.wait(hold, ready);
      }
      for (Inbox::Item& item : inbox.items) {
        (item.badFrame ? badFrames : bodies).push_back(std::move(item.body));
      }
      inbox.items.clear();
      ended = inbox.ended;
    }
    for (const std::string& problem : badFrames) server.BadFrame(problem);
    server.ReceiveBatch(bodies);
    if (server.Exited()) return server.ExitStatus();
    if (ended) return 1;
    server.RunDue(vek::lsp::LanguageServer::Clock::now());
  }
}
