// The language server: its framing, its reading of vek(5), and whole
// sessions, in process and over the pipes of the built vek-lsp.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lsp/command_reference.h"
#include "lsp/document_index.h"
#include "lsp/json_rpc.h"
#include "lsp/language_server.h"
#include "lsp/preview_link.h"
#include "support/preview_channel.h"
#include "tests/support/test_support.h"

// Builds JSON-RPC messages with a few small helpers and sends them to the language server by two
// routes. Session calls the server in this process, collects its answers in a vector and runs the
// pending analysis by hand; ServerProcess spawns the program and exchanges framed bytes with it,
// so its reads block until a message or the end of output comes. The remaining tests call the
// frame reader, the manual page parser, the text index and the error line parser directly.
// Positions in messages count lines and characters from 0, while error texts, hovers and the
// preview count lines from 1.
extern char** environ;

namespace {

using nlohmann::json;
using vek::lsp::FrameResult;
using vek::lsp::LanguageServer;
using vek::testing::ReadWholeFile;
using vek::testing::TempDir;

constexpr const char* kHeader =
    "VekFile\nLevel=3\nModel=* Test\nAuthor=Me\nDate=20261231\nEndOfHeader\n";

// The length is the body's size in bytes, not characters, and nothing follows the body: the next
// frame starts right after its last byte.
std::string Frame(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The id is what ties an answer to its request, so a test that compares answers by id needs a
// different one for each request still open.
json Request(int id, const std::string& method, json params = json::object()) {
  return json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}};
}

json Notification(const std::string& method, json params) {
  return json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}};
}

json At(const std::string& uri, int line, int character) {
  return json{{"textDocument", {{"uri", uri}}},
              {"position", {{"line", line}, {"character", character}}}};
}

json Open(const std::string& uri, const std::string& text) {
  return Notification(
      "textDocument/didOpen",
      {{"textDocument", {{"uri", uri}, {"languageId", "vek"}, {"version", 1}, {"text", text}}}});
}

// A didChange that inserts `text` at a position.
json Insertion(const std::string& uri, int version, int line, int character,
               const std::string& text) {
  // Start and end are the same position, an empty range, so the change replaces nothing and only
  // inserts.
  const json position{{"line", line}, {"character", character}};
  json change;
  change["range"] = json{{"start", position}, {"end", position}};
  change["text"] = text;
  json params;
  params["textDocument"] = json{{"uri", uri}, {"version", version}};
  params["contentChanges"] = json::array({change});
  return Notification("textDocument/didChange", params);
}

// --- framing ---------------------------------------------------------------

struct FrameCase {
  // Shown by SCOPED_TRACE when a row fails, since the rows share the same assertions.
  const char* name;
  std::string input;
  FrameResult first;
  std::string body;  // of the first frame, when it is a message
  // What a second read of the same stream gives. It shows whether the reader found the start of
  // the next frame after a bad one, or stopped.
  FrameResult second;
};

TEST(LspFraming, FramesAreReadOrAnsweredAsBad) {
  // After a frame with no usable length, reading can only go on behind the blank line. The row
  // with the line "garbage" does have a length of 2: its two body bytes must be skipped although
  // the frame is bad, or the next header line would begin with "{}". The 20-digit length is beyond
  // 64 bits and the row "body cut short" promises 10 bytes but has 2; both end the reading.
  const std::vector<FrameCase> cases = {
      {"plain", Frame("{}") + Frame("[1]"), FrameResult::kMessage, "{}", FrameResult::kMessage},
      {"with content type",
       "Content-Type: application/vscode-jsonrpc; charset=utf-8\r\nContent-Length: 2\r\n\r\n{}",
       FrameResult::kMessage, "{}", FrameResult::kEnd},
      {"lower case, LF only", "content-length: 2\n\n{}", FrameResult::kMessage, "{}",
       FrameResult::kEnd},
      {"no length, then a good one", "X-Other: 1\r\n\r\n" + Frame("{}"), FrameResult::kBadFrame, "",
       FrameResult::kMessage},
      {"length no number", "Content-Length: 1x\r\n\r\n" + Frame("{}"), FrameResult::kBadFrame, "",
       FrameResult::kMessage},
      {"header without colon", "garbage\r\nContent-Length: 2\r\n\r\n{}" + Frame("{}"),
       FrameResult::kBadFrame, "", FrameResult::kMessage},
      {"too large", "Content-Length: 99999999999999999999\r\n\r\n", FrameResult::kEnd, "",
       FrameResult::kEnd},
      {"body cut short", "Content-Length: 10\r\n\r\n{}", FrameResult::kEnd, "", FrameResult::kEnd},
      {"empty", "", FrameResult::kEnd, "", FrameResult::kEnd},
  };
  for (const FrameCase& test : cases) {
    SCOPED_TRACE(test.name);
    // A copy, because fmemopen takes a pointer to non-const; the stream reads straight from it, so
    // it has to outlive the fclose below.
    std::string input = test.input;
    // With the extra byte the size is at least 1 even for the empty row, where the null pointer
    // makes fmemopen allocate a buffer of its own. For other rows the extra byte is the string's
    // own terminator, so the size stays within the string's storage.
    std::FILE* in = fmemopen(input.empty() ? nullptr : input.data(), input.size() + 1, "r");
    ASSERT_NE(in, nullptr);
    // fmemopen's extra byte is the NUL; a reader that reads it sees no frame.
    std::string body;
    std::string problem;
    EXPECT_EQ(vek::lsp::ReadFrame(in, body, problem), test.first);
    if (test.first == FrameResult::kMessage) {
      EXPECT_EQ(body, test.body);
    }
    if (test.first == FrameResult::kBadFrame) {
      // A bad frame must also come with a reason, as the caller has no body to report.
      EXPECT_FALSE(problem.empty());
    }
    EXPECT_EQ(vek::lsp::ReadFrame(in, body, problem), test.second);
    std::fclose(in);
  }
}

// --- the reference page ------------------------------------------------------

TEST(LspCommandReference, EveryCommandSectionOfTheManPageIsRead) {
  const std::string page =
      vek::testing::ReadWholeFile(std::string(VEK_SOURCE_DIR) + "/docs/man/vek.5");
  const std::vector<vek::lsp::CommandSection> sections = vek::lsp::ParseCommandSections(page);
  std::string letters;
  for (const auto& section : sections) letters += section.letter;
  // One letter for each section, in the order of the page. A command section added, removed or
  // moved in vek.5 has to be matched here.
  EXPECT_EQ(letters, "NDLRBEAFTSCUP><M?[;");
  // The built-in page is the same page.
  EXPECT_EQ(vek::lsp::CommandReference().size(), sections.size());
  // The lower case letter finds the section listed as D above, so the lookup does not depend on
  // the case here.
  const vek::lsp::CommandSection* points = vek::lsp::FindCommandSection('d');
  ASSERT_NE(points, nullptr);
  EXPECT_EQ(points->title, "points");
  // The word has a letter more than the documented form: DXM still resolves to the one form that
  // begins with DX.
  const auto crossing = vek::lsp::FormsFor(*points, "DXM");
  ASSERT_EQ(crossing.size(), 1u);
  EXPECT_EQ(crossing[0]->form, "DX P p q r t");
  // rfind with position 0 can only match at the start, so this tests a prefix. The dashes in the
  // expected text are en dashes, not hyphens.
  EXPECT_EQ(
      crossing[0]->meaning.rfind("The crossing of the line p\u2013q with the line r\u2013t", 0), 0u)
      << crossing[0]->meaning;
}

TEST(LspCommandReference, ManTextBecomesPlainText) {
  // The arguments of a font macro such as .BI are joined without blanks, so only blanks inside the
  // quotes survive: L, s and " p0 p1" give "Ls p0 p1". Font changes such as \fR and the thin space
  // \| vanish, \(mu becomes the multiplication sign, and a macro without text gives an empty
  // string.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {".BI \"D* \" \"P p n\" \"\\fR, \\fPD/ \" \"P p n\"", "D* P p n, D/ P p n"},
      {".BI L s \" p0 p1\" \" .\\|.\\|. \" [*]", "Ls p0 p1 ... [*]"},
      {".BR FW \", \" FB", "FW, FB"},
      {".B DW*", "DW*"},
      {"a page is 2230 \\(mu 3200", "a page is 2230 \u00d7 3200"},
      {".TP", ""},
  };
  for (const auto& [line, text] : cases) EXPECT_EQ(vek::lsp::PlainManText(line), text) << line;
}

// --- the index of a text -------------------------------------------------------

TEST(LspDocumentIndex, FindsPointsMacrosIncludesDiagramsAndComments) {
  const std::string text = std::string(kHeader) +
                           "N 1\n"                  // 6
                           "D A 0 0\n"              // 7
                           "DXM .A .Q 1 2 3 4\n"    // 8
                           "[ a comment\n"          // 9
                           "  .B ]\n"               // 10
                           "LV .A .M  [ .Z ]\n"     // 11
                           "TB Fold .A here.\n"     // 12
                           "M+W\nLV .@ 5 5\nM=\n"   // 13-15
                           "MW (A-D)\n"             // 16
                           "> parts/base square\n"  // 17
                           "N 2\n"                  // 18
                           "<square\n";             // 19
  const vek::lsp::DocumentIndex index(text);
  EXPECT_EQ(index.headerEnd(), 5);
  std::string points;
  for (const auto& m : index.points()) {
    points += std::string(m.definition ? "def " : "use ") + m.letter + "@" +
              std::to_string(m.range.line) + ":" + std::to_string(m.range.start) + " ";
  }
  // A definition starts at the letter and a use at its dot. In "DXM .A .Q" the M at column 2
  // defines a point, while .A starts at column 4 and .Q at column 7. Q is listed although nothing
  // defines it.
  EXPECT_EQ(points, "def A@7:2 def M@8:2 use A@8:4 use Q@8:7 use A@11:3 use M@11:6 ");
  ASSERT_EQ(index.macros().size(), 2u);
  EXPECT_TRUE(index.macros()[0].definition);
  EXPECT_EQ(index.macros()[1].range.line, 16);
  ASSERT_EQ(index.includes().size(), 1u);
  EXPECT_EQ(index.includes()[0].name, "parts/base");
  EXPECT_EQ(index.includes()[0].sub, "square");
  ASSERT_EQ(index.diagrams().size(), 2u);
  EXPECT_EQ(index.diagrams()[0].caption, "Fold .A here.");
  EXPECT_EQ(index.diagrams()[0].endLine, 17);
  ASSERT_EQ(index.labels().size(), 1u);
  EXPECT_EQ(index.labels()[0].name, "square");
  ASSERT_EQ(index.comments().size(), 1u);
  EXPECT_EQ(index.comments()[0].startLine, 9);
  EXPECT_EQ(index.comments()[0].endLine, 10);
  EXPECT_EQ(index.PointDefinitionFor('A', 11)->range.line, 7);
  EXPECT_EQ(index.PointsBefore(8), std::vector<char>{'A'});
}

// --- in process ------------------------------------------------------------------

// A server whose answers are collected.
struct Session {
  // Declared before the server so that it exists before the callback can run and is destroyed
  // after the server.
  std::vector<json> sent;
  // The callback keeps this Session's address, so a Session has to stay where it was built and
  // must not be copied or moved.
  LanguageServer server{[this](const std::string& body) { sent.push_back(json::parse(body)); },
                        std::chrono::milliseconds(0)};

  void Send(const json& message) { server.Receive(message.dump()); }
  // A time one hour ahead makes waiting work due at once, so the tests need not sleep. Diagnostics
  // are read only after this call.
  void Analyze() { server.RunDue(LanguageServer::Clock::now() + std::chrono::hours(1)); }
  // The result is a non-const copy, so looking up a missing key such as "error" yields null and
  // the comparison fails, where a const object would need the key to exist.
  json Last() { return sent.empty() ? json() : sent.back(); }
  void Start() {
    Send(Request(1, "initialize", {{"capabilities", json::object()}}));
    Send(Notification("initialized", json::object()));
  }
  // The diagnostics last published for `uri`.
  json Diagnostics(const std::string& uri) {
    // Searches from the back, because a document is published again after each analysis and only
    // the newest list counts.
    for (auto it = sent.rbegin(); it != sent.rend(); ++it) {
      if (it->value("method", "") == "textDocument/publishDiagnostics" &&
          (*it)["params"]["uri"] == uri) {
        return (*it)["params"]["diagnostics"];
      }
    }
    // Null means nothing was published for the document, which differs from the empty array
    // published when it has no errors.
    return json();
  }
};

TEST(LspServer, MalformedMessagesGetJsonRpcErrors) {
  struct Case {
    const char* name;
    std::string body;
    int code;  // 0: no answer
  };
  // The codes tell the stages apart: -32700 for text that does not parse, -32600 for JSON that is
  // no valid request, -32601 for an unknown method and -32602 for bad parameters. The binary row
  // gives its length of 4 explicitly, since its first byte is NUL and would end a plain C string
  // at once.
  const std::vector<Case> cases = {
      {"no JSON", "{\"jsonrpc\":", -32700},
      {"binary", std::string("\x00\xff\xfe{", 4), -32700},
      {"not an object", "[1,2]", -32600},
      {"no method", "{\"jsonrpc\":\"2.0\",\"id\":7}", -32600},
      {"id an object", "{\"jsonrpc\":\"2.0\",\"id\":{},\"method\":\"shutdown\"}", -32600},
      {"wrong version", "{\"jsonrpc\":\"1.0\",\"id\":3,\"method\":\"shutdown\"}", -32600},
      {"params a number",
       "{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"textDocument/hover\",\"params\":5}", -32602},
      {"hover on no document",
       Request(4, "textDocument/hover", At("file:///none.vek", 0, 0)).dump(), -32602},
      {"hover without position",
       Request(5, "textDocument/hover", {{"textDocument", {{"uri", "file:///x.vek"}}}}).dump(),
       -32602},
      {"unknown method", Request(6, "vek/unknown").dump(), -32601},
      {"position of fractions",
       "{\"jsonrpc\":\"2.0\",\"id\":7,\"method\":\"textDocument/hover\",\"params\":"
       "{\"textDocument\":{\"uri\":\"file:///open.vek\"},"
       "\"position\":{\"line\":1e300,\"character\":0.5}}}",
       -32602},
      {"second initialize", Request(8, "initialize").dump(), -32600},
      {"unknown notification", Notification("vek/whatever", json::object()).dump(), 0},
      {"a response", "{\"jsonrpc\":\"2.0\",\"id\":9,\"result\":null}", 0},
      {"didChange of no document",
       Notification("textDocument/didChange", {{"textDocument", {{"uri", "file:///no.vek"}}},
                                               {"contentChanges", json::array()}})
           .dump(),
       0},
  };
  Session s;
  s.Send(Request(0, "textDocument/hover", At("file:///x.vek", 0, 0)));
  EXPECT_EQ(s.Last()["error"]["code"], -32002) << "before initialize";
  s.Start();
  // Opened so that the row with fractional positions fails on the position itself, not on an
  // unknown document.
  s.Send(Open("file:///open.vek", "N 1\n"));
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Comparing the count shows that a bad message gets exactly one answer and a notification or a
    // response gets none.
    const size_t before = s.sent.size();
    // Goes to the server as raw text; Send could not carry a body that is not JSON.
    s.server.Receive(test.body);
    if (test.code == 0) {
      EXPECT_EQ(s.sent.size(), before);
    } else {
      ASSERT_EQ(s.sent.size(), before + 1);
      EXPECT_EQ(s.Last()["error"]["code"], test.code) << s.Last().dump();
    }
  }
  s.Send(Request(20, "shutdown"));
  EXPECT_TRUE(s.Last()["result"].is_null());
  // Between shutdown and exit a request is refused as invalid, whatever its method.
  s.Send(Request(21, "textDocument/hover", At("file:///x.vek", 0, 0)));
  EXPECT_EQ(s.Last()["error"]["code"], -32600) << "after shutdown";
  s.Send(Notification("exit", json::object()));
  EXPECT_TRUE(s.server.Exited());
  EXPECT_EQ(s.server.ExitStatus(), 0);
}

TEST(LspServer, ExitWithoutShutdownIsStatusOne) {
  Session s;
  s.Start();
  s.Send(Notification("exit", json::object()));
  EXPECT_TRUE(s.server.Exited());
  EXPECT_EQ(s.server.ExitStatus(), 1);
}

TEST(LspServer, ACancelledRequestIsAnsweredAsCancelled) {
  Session s;
  s.Start();
  // Both messages arrive in one batch, so the cancellation is known before the request is
  // answered. Sent one by one, the request would have its answer first, as in the second half of
  // this test.
  s.server.ReceiveBatch(
      {Request(5, "shutdown").dump(), Notification("$/cancelRequest", {{"id", 5}}).dump()});
  EXPECT_EQ(s.Last()["error"]["code"], -32800);
  // A cancellation of a request already answered changes nothing.
  s.Send(Notification("$/cancelRequest", {{"id", 5}}));
  // The id is used again on purpose: neither of the earlier cancellations of 5 may stick to a
  // later request.
  s.Send(Request(5, "shutdown"));
  EXPECT_TRUE(s.Last()["result"].is_null());
}

TEST(LspServer, IncludedFilesComeFromOpenDocumentsAndMacrosWriteNothing) {
  vek::testing::TempDir dir;
  const std::string folder = dir.path();
  // On disk the part is fine; the editor's unsaved text of it is not.
  std::ofstream(folder + "/part.vek") << kHeader << "LV 0 0 1 1\n";
  const std::string mainUri = vek::lsp::UriOfPath(folder + "/main.vek");
  const std::string partUri = vek::lsp::UriOfPath(folder + "/part.vek");
  Session s;
  s.Start();
  s.Send(
      Open(mainUri, std::string(kHeader) + "N 1\nM+W\nLV .@ 5 5\nM=\nD A 1 1\nMW (A)\n> part\n"));
  s.Analyze();
  EXPECT_EQ(s.Diagnostics(mainUri), json::array());
  // Only the part is opened here and the main text is not touched, yet the main document has to be
  // analyzed again, because it includes the part.
  s.Send(Open(partUri, std::string(kHeader) + "LQ 0 0 1 1\n"));
  s.Analyze();
  const json diagnostics = s.Diagnostics(mainUri);
  ASSERT_EQ(diagnostics.size(), 1u) << diagnostics.dump();
  EXPECT_EQ(diagnostics[0]["range"]["start"]["line"], 12) << "on the include line";
  EXPECT_NE(diagnostics[0]["message"].get<std::string>().find("part.vek:7: Line style (Q)"),
            std::string::npos)
      << diagnostics[0].dump();
  EXPECT_EQ(s.Diagnostics(partUri).size(), 1u);
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    files.push_back(entry.path().filename().string());
  }
  // The folder must hold just the file written by the test: main.vek lives only in the editor, and
  // running the macro may leave no file behind.
  EXPECT_EQ(files, std::vector<std::string>{"part.vek"}) << "no document, no macro file";
}

TEST(LspServer, AnEditOfARangeChangesTheTextAndTheDiagnostics) {
  Session s;
  s.Start();
  const std::string uri = "file:///tmp/vek-lsp-edit.vek";
  // "Ä" is two bytes and one UTF-16 unit: the edit after it lands right.
  s.Send(Open(uri, std::string(kHeader) + "N 1\nTB \u00c4\nLV .A 1 1\n"));
  s.Analyze();
  // The one error is the use of A, which has no definition yet.
  ASSERT_EQ(s.Diagnostics(uri).size(), 1u);
  s.Send(Insertion(uri, 2, 7, 4, "\nD A 0 0"));
  s.Analyze();
  EXPECT_EQ(s.Diagnostics(uri), json::array());
  s.Send(Request(9, "textDocument/hover", At(uri, 9, 4)));
  EXPECT_NE(s.Last()["result"]["contents"]["value"].get<std::string>().find("(0, 0)"),
            std::string::npos)
      << s.Last().dump();
}

TEST(LspServer, EachErrorCoversTheItemItConcerns) {
  struct Case {
    const char* line;
    const char* item;
  };
  // Each line has one wrong item and must give one error, so the check has to go on after each. In
  // "  FC 9" the leading blanks count, so the item starts at column 5. For Q the command word
  // itself is the item.
  const std::vector<Case> cases = {
      {"D A 1 x", "x"},    {"E 1 1 abc 2", "abc"}, {"Q 1 2", "Q"},
      {"LV 0 0 .Z", ".Z"}, {"  FC 9", "9"},
  };
  std::string text = std::string(kHeader) + "N 1\n";
  for (const Case& test : cases) text += std::string(test.line) + "\n";
  Session s;
  s.Start();
  const std::string uri = "file:///tmp/vek-lsp-items.vek";
  s.Send(Open(uri, text));
  s.Analyze();
  const json diagnostics = s.Diagnostics(uri);
  ASSERT_EQ(diagnostics.size(), cases.size()) << diagnostics.dump();
  for (size_t i = 0; i < cases.size(); ++i) {
    const json& range = diagnostics[i]["range"];
    EXPECT_EQ(range["start"]["line"], 7 + static_cast<int>(i));
    const std::string line = cases[i].line;
    const int start = range["start"]["character"];
    const int end = range["end"]["character"];
    EXPECT_EQ(line.substr(start, end - start), cases[i].item) << diagnostics[i].dump();
  }
}

TEST(LspServer, ARejectedHeaderIsShownOnTheLineTheCheckStoppedAt) {
  Session s;
  s.Start();
  const std::string uri = "file:///tmp/vek-lsp-header.vek";
  s.Send(Open(uri, "VekFile\nLevel=4\nModel=* T\nAuthor=A\nDate=20261231\nEndOfHeader\nN 1\n"));
  s.Analyze();
  const json diagnostics = s.Diagnostics(uri);
  ASSERT_EQ(diagnostics.size(), 1u) << diagnostics.dump();
  EXPECT_EQ(diagnostics[0]["message"],
            "File /tmp/vek-lsp-header.vek is not a correct level 3 .VEK file.");
  EXPECT_EQ(diagnostics[0]["range"]["start"], json({{"line", 1}, {"character", 0}}));
  // "Level=4" is seven characters long, so the range covers the whole line.
  EXPECT_EQ(diagnostics[0]["range"]["end"], json({{"line", 1}, {"character", 7}}));
}

// --- the preview link ------------------------------------------------------

// A preview's line channel as the test plays it: a socket listening at the
// name the path rule gives the description, in a private runtime folder.
class FakePreviewChannel {
 public:
  FakePreviewChannel(const std::string& runtimeDir, const std::string& description) {
    std::string reason;
    const std::string folder = vek::ChannelFolder(runtimeDir.c_str(), nullptr, true, reason);
    // A non-fatal check, since gtest's fatal ones return from the function and cannot be used in a
    // constructor.
    EXPECT_FALSE(folder.empty()) << reason;
    // The path is built with the same channel functions and the same description path the test
    // expects in messages, so both sides meet at one name without being told it.
    path_ = vek::ChannelSocketPath(folder, vek::ChannelDescriptionPath(description));
    // SOCK_CLOEXEC keeps the listening socket out of the programs this process starts, such as the
    // preview command below.
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path_.c_str());
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path_;
    // From here the kernel queues connections, up to the backlog, so a sender can connect, write
    // and close before the test calls accept. That lets one thread play both sides.
    EXPECT_EQ(listen(fd_, 4), 0);
  }
  ~FakePreviewChannel() {
    close(fd_);
    // Closing a Unix socket does not remove its name from the file system.
    unlink(path_.c_str());
  }
  // What the next sender sent, read to its end; "" when none connected.
  std::string Received() {
    pollfd waiting{fd_, POLLIN, 0};
    // A timeout of 0 does not wait: the server runs in this process, so whatever it sent is
    // already queued when its Receive returns.
    if (poll(&waiting, 1, 0) != 1) return "";
    const int client = accept(fd_, nullptr, nullptr);
    std::string text;
    char buffer[256];
    // Reads until the sender closes its end; a sender that kept the connection open would block
    // the test here.
    for (ssize_t got; (got = read(client, buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    close(client);
    return text;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

// The cursor's line reaches a running preview through its channel, as a
// vek/cursorLine notification or a documentHighlight request says it,
// each line once; vek.openPreview starts the preview on the document at
// the cursor's line with an argument vector.
TEST(LspPreviewLink, TheCursorLineReachesThePreviewAndTheCommandStartsOne) {
  TempDir runtime;
  chmod(runtime.path().c_str(), 0700);
  TempDir work;
  const std::string description =
      work.Write("book.vek", std::string(kHeader) + "N 1\nLX 0 0 1 1\nN 2\nLX 0 0 2 2\n");
  // The form of the path used in the URI, the channel lines and the program's arguments, so that
  // all of them can be compared as text.
  const std::string absolute = vek::ChannelDescriptionPath(description);
  const std::string uri = vek::lsp::UriOfPath(absolute);
  const std::string record = work.path() + "/argv.txt";
  const std::string vekdraw = work.Write(
      "bin/vekdraw", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" + record + "'\n");
  chmod(vekdraw.c_str(), 0755);
  const std::string runtimeDir = runtime.path();
  Session s;
  // The link asks this function in place of the real environment. The string is captured by value,
  // so the pointer it returns stays valid as long as the function object lives; other names give
  // null.
  s.server.SetPreviewLink(vek::lsp::PreviewLink(vekdraw, [runtimeDir](const char* name) {
    return std::string(name) == "XDG_RUNTIME_DIR" ? runtimeDir.c_str() : nullptr;
  }));
  s.Start();
  // The last message is still the answer to initialize, because the initialized notification gets
  // none.
  EXPECT_EQ(s.sent.back()["result"]["capabilities"]["executeCommandProvider"]["commands"],
            json::array({"vek.openPreview"}));
  s.Send(Open(uri, ReadWholeFile(description)));
  // No preview listens: nothing happens, nothing is answered.
  const size_t before = s.sent.size();
  s.Send(Notification("vek/cursorLine", At(uri, 8, 0)));
  EXPECT_EQ(s.sent.size(), before);

  FakePreviewChannel preview(runtimeDir, description);
  s.Send(Notification("vek/cursorLine", At(uri, 8, 3)));
  EXPECT_EQ(preview.Received(), "line " + absolute + " 9\n");
  // Only the character differs, and the preview is told lines, not columns.
  s.Send(Notification("vek/cursorLine", At(uri, 8, 5)));
  EXPECT_EQ(preview.Received(), "") << "the same line is told once";
  s.Send(Request(30, "textDocument/documentHighlight", At(uri, 6, 0)));
  EXPECT_TRUE(s.Last()["result"].is_null()) << s.Last().dump();
  EXPECT_EQ(preview.Received(), "line " + absolute + " 7\n");
  s.Send(Notification("vek/cursorLine", At(uri, -1, 0)));
  EXPECT_EQ(preview.Received(), "") << "no line";

  // With the URI alone the line comes from the last cursor position, 6, so the program gets
  // -line=7. The line -1 sent before has not replaced it.
  s.Send(Request(31, "workspace/executeCommand",
                 {{"command", "vek.openPreview"}, {"arguments", {uri}}}));
  EXPECT_TRUE(s.Last().contains("result")) << s.Last().dump();
  // The program runs on its own, so the test looks again every 10 ms, for at most 500 rounds or
  // about 5 seconds. It waits for the path because that is the last argument written.
  for (int i = 0; i < 500 && ReadWholeFile(record).find(absolute) == std::string::npos; ++i) {
    usleep(10000);
  }
  EXPECT_EQ(ReadWholeFile(record), "-preview\n-line=7\n--\n" + absolute + "\n");
  // The old record would satisfy the next wait at once.
  std::filesystem::remove(record);
  // A second argument gives the line, from 0, and wins over the remembered cursor: 0 becomes
  // -line=1.
  s.Send(Request(32, "workspace/executeCommand",
                 {{"command", "vek.openPreview"}, {"arguments", {uri, 0}}}));
  for (int i = 0; i < 500 && ReadWholeFile(record).find(absolute) == std::string::npos; ++i) {
    usleep(10000);
  }
  EXPECT_EQ(ReadWholeFile(record), "-preview\n-line=1\n--\n" + absolute + "\n");

  // Without arguments: the document whose cursor moved last, at its line.
  std::filesystem::remove(record);
  s.Send(Request(33, "workspace/executeCommand", {{"command", "vek.openPreview"}}));
  for (int i = 0; i < 500 && ReadWholeFile(record).find(absolute) == std::string::npos; ++i) {
    usleep(10000);
  }
  // Again 7: the explicit line of the command before was used once and did not become the
  // remembered one.
  EXPECT_EQ(ReadWholeFile(record), "-preview\n-line=7\n--\n" + absolute + "\n");

  // In turn: an unknown command, arguments that are no array, a URI that is no file, and a line
  // that is no number.
  const std::vector<json> refused = {
      {{"command", "vek.other"}, {"arguments", {uri}}},
      {{"command", "vek.openPreview"}, {"arguments", json::object()}},
      {{"command", "vek.openPreview"}, {"arguments", {"http://x/y.vek"}}},
      {{"command", "vek.openPreview"}, {"arguments", {uri, "x"}}},
  };
  for (const json& params : refused) {
    s.Send(Request(33, "workspace/executeCommand", params));
    EXPECT_EQ(s.Last()["error"]["code"], -32602) << params.dump();
  }
  // A program that cannot be started is the request's error.
  s.server.SetPreviewLink(vek::lsp::PreviewLink(work.path() + "/bin/absent"));
  s.Send(Request(34, "workspace/executeCommand",
                 {{"command", "vek.openPreview"}, {"arguments", {uri}}}));
  // The parameters are right here, so the code is that of an internal error, not of bad
  // parameters.
  EXPECT_EQ(s.Last()["error"]["code"], -32603) << s.Last().dump();
}

TEST(LspAnalysis, ErrorLinesAreReadWithTheirPositions) {
  const std::vector<vek::Diagnostic> found = vek::lsp::ParseErrorLines(
      "a:b.vek:3:7: error: Point Q not (yet) defined\n"
      "not a line\n"
      "x.vek:99999999999999999999:1: warning: far\n");
  // The middle line does not have the form of an error and is skipped without ending the parse.
  ASSERT_EQ(found.size(), 2u);
  // The file name itself has a colon, so the name cannot simply be cut at the first one.
  EXPECT_EQ(found[0].file, "a:b.vek");
  EXPECT_EQ(found[0].line, 3);
  EXPECT_EQ(found[0].column, 7);
  EXPECT_EQ(found[0].text, "Point Q not (yet) defined");
  EXPECT_TRUE(found[1].warning);
  EXPECT_GT(found[1].line, 0) << "a number too long saturates";
}

// --- over the pipes ------------------------------------------------------------------

// The built vek-lsp with its standard input and output on pipes.
class ServerProcess {
 public:
  ServerProcess() {
    int in[2];
    int out[2];
    // With O_CLOEXEC the child loses these descriptors at exec and keeps only the copies made by
    // dup2, which do not carry the flag. Otherwise it would hold the write end of its own input
    // and not see that input end.
    EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    char* argv[] = {const_cast<char*>(VEK_LSP_PATH), nullptr};
    EXPECT_EQ(posix_spawn(&pid_, VEK_LSP_PATH, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up the child's ends. With out[1] still open here, a read would not report
    // the end of output after the server has exited.
    close(in[0]);
    close(out[1]);
    to_ = fdopen(in[1], "w");
    from_ = fdopen(out[0], "r");
  }
  ~ServerProcess() {
    if (to_ != nullptr) std::fclose(to_);
    if (from_ != nullptr) std::fclose(from_);
    // Kills and reaps a server that a failed test left running; after Wait the pid is -1 and there
    // is nothing to do.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  void Send(const json& message) {
    const std::string frame = Frame(message.dump());
    std::fwrite(frame.data(), 1, frame.size(), to_);
    // Without the flush the frame could stay in the stdio buffer, and the following read would
    // wait for an answer to a message the server has not got.
    std::fflush(to_);
  }
  // The next message; null at the end of the output.
  json Next() {
    std::string body;
    std::string problem;
    // A bad frame and the end of output both give null, which the loops below take as the end.
    if (vek::lsp::ReadFrame(from_, body, problem) != FrameResult::kMessage) return json();
    return json::parse(body);
  }
  // The answer to request `id`, notifications before it kept.
  json Answer(int id) {
    for (json message = Next(); !message.is_null(); message = Next()) {
      if (message.contains("id") && message["id"] == id) return message;
      // Everything else is kept in order, also error answers that carry another id or none, so
      // that diagnostics arriving before the answer can still be read.
      notes.push_back(message);
    }
    return json();
  }
  // The next diagnostics published for `uri`.
  json NextDiagnostics(const std::string& uri) {
    // Looks first at what Answer put aside, oldest first, and removes the match so that the next
    // call gives the next publication.
    for (auto it = notes.begin(); it != notes.end(); ++it) {
      if ((*it)["params"]["uri"] == uri) {
        // Copied out before the erase, which destroys the element the iterator points to.
        json found = (*it)["params"]["diagnostics"];
        notes.erase(it);
        return found;
      }
    }
    for (json message = Next(); !message.is_null(); message = Next()) {
      // Other messages read in this loop are not kept, so an answer that is still due has to be
      // fetched with Answer before this is called.
      if (message.value("method", "") == "textDocument/publishDiagnostics" &&
          message["params"]["uri"] == uri) {
        return message["params"]["diagnostics"];
      }
    }
    return json();
  }
  int Wait() {
    // Closing the pipe lets the server see the end of its input, so that it stops even if no exit
    // was sent. It must come before waitpid, or both sides could wait for each other.
    std::fclose(to_);
    to_ = nullptr;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    // -1 stands for a server ended by a signal, and differs from every exit status.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::vector<json> notes;

 private:
  pid_t pid_ = -1;
  std::FILE* to_ = nullptr;
  std::FILE* from_ = nullptr;
};

TEST(LspPipes, AWholeSessionFromInitializeToExit) {
  vek::testing::TempDir dir;
  // The file is not written to disk; the server gets the text from didOpen alone.
  const std::string uri = vek::lsp::UriOfPath(dir.path() + "/crane.vek");
  ServerProcess lsp;
  lsp.Send(
      Request(1, "initialize",
              {{"capabilities", {{"general", {{"positionEncodings", {"utf-8", "utf-16"}}}}}}}));
  const json init = lsp.Answer(1);
  // The client offers both encodings and the server takes UTF-8, so characters in this session
  // count bytes.
  EXPECT_EQ(init["result"]["capabilities"]["positionEncoding"], "utf-8");
  EXPECT_TRUE(init["result"]["capabilities"]["hoverProvider"].get<bool>());
  lsp.Send(Notification("initialized", json::object()));
  // Line 9 uses a point that is not there yet.
  const std::string text = std::string(kHeader) +
                           "N 1\n"               // 6
                           "D A 0 0\n"           // 7
                           "D C 10 10\n"         // 8
                           "LV .A .C .Q\n"       // 9
                           "TB Fold in half.\n"  // 10
                           "N 2\n"               // 11
                           "LM .A .C\n";         // 12
  lsp.Send(Open(uri, text));
  json diagnostics = lsp.NextDiagnostics(uri);
  ASSERT_EQ(diagnostics.size(), 1u) << diagnostics.dump();
  EXPECT_EQ(diagnostics[0]["message"], "Point Q not (yet) defined");
  // In "LV .A .C .Q" the dot of the last point is at 9 and its letter at 10; the end, 11, is
  // exclusive.
  EXPECT_EQ(diagnostics[0]["range"], json({{"start", {{"line", 9}, {"character", 9}}},
                                           {"end", {{"line", 9}, {"character", 11}}}}));
  // The fix: Q defined, the error goes.
  lsp.Send(Insertion(uri, 2, 9, 0, "D Q 5 5\n"));
  diagnostics = lsp.NextDiagnostics(uri);
  EXPECT_EQ(diagnostics, json::array());
  // Now: 6 N 1, 7 D A, 8 D C, 9 D Q, 10 LV .A .C .Q, 11 TB, 12 N 2, 13 LM .A .C
  lsp.Send(Request(2, "textDocument/hover", At(uri, 10, 4)));
  const std::string hover = lsp.Answer(2)["result"]["contents"]["value"];
  EXPECT_NE(hover.find("**Point A** = (0, 0)"), std::string::npos) << hover;
  EXPECT_NE(hover.find("Defined on line 8"), std::string::npos) << hover;
  lsp.Send(Request(3, "textDocument/hover", At(uri, 13, 0)));
  const std::string command = lsp.Answer(3)["result"]["contents"]["value"];
  EXPECT_NE(command.find("polyline"), std::string::npos) << command;
  // Character 7 of "LM .A .C" is the letter C. The answer covers just the letter in "D C 10 10",
  // without a dot, because a definition has none.
  lsp.Send(Request(4, "textDocument/definition", At(uri, 13, 7)));
  EXPECT_EQ(lsp.Answer(4)["result"], json({{"uri", uri},
                                           {"range",
                                            {{"start", {{"line", 8}, {"character", 2}}},
                                             {"end", {{"line", 8}, {"character", 3}}}}}}));
  json references = At(uri, 7, 2);
  references["context"] = json{{"includeDeclaration", true}};
  lsp.Send(Request(5, "textDocument/references", references));
  std::vector<int> lines;
  const json found = lsp.Answer(5);
  for (const json& location : found["result"]) lines.push_back(location["range"]["start"]["line"]);
  EXPECT_EQ(lines, (std::vector<int>{7, 10, 13})) << found.dump();
  // Just behind a dot the choices are the points defined above the line, Q from the edit among
  // them.
  lsp.Send(Request(6, "textDocument/completion", At(uri, 13, 4)));
  std::vector<std::string> labels;
  const json points = lsp.Answer(6);
  for (const json& item : points["result"]["items"]) labels.push_back(item["label"]);
  EXPECT_EQ(labels, (std::vector<std::string>{"A", "C", "Q"}));
  // Behind the first letter of a line the choices are commands. The snippet for DX turns each
  // parameter of the documented form "DX P p q r t" into a numbered stop.
  lsp.Send(Request(7, "textDocument/completion", At(uri, 12, 1)));
  bool snippet = false;
  const json commands = lsp.Answer(7);
  for (const json& item : commands["result"]["items"]) {
    if (item["label"] == "DX") {
      snippet = true;
      EXPECT_EQ(item["insertText"], "DX ${1:P} ${2:p} ${3:q} ${4:r} ${5:t}");
    }
  }
  EXPECT_TRUE(snippet);
  lsp.Send(Request(8, "textDocument/documentSymbol", {{"textDocument", {{"uri", uri}}}}));
  const json symbols = lsp.Answer(8)["result"];
  ASSERT_EQ(symbols.size(), 2u);
  EXPECT_EQ(symbols[0]["name"], "Diagram 1");
  EXPECT_EQ(symbols[0]["detail"], "Fold in half.");
  EXPECT_EQ(symbols[1]["name"], "Diagram 2");
  lsp.Send(Request(9, "textDocument/foldingRange", {{"textDocument", {{"uri", uri}}}}));
  EXPECT_EQ(lsp.Answer(9)["result"][0], json({{"startLine", 6}, {"endLine", 11}}));
  lsp.Send(Request(10, "shutdown"));
  EXPECT_TRUE(lsp.Answer(10)["result"].is_null());
  lsp.Send(Notification("exit", json::object()));
  EXPECT_EQ(lsp.Wait(), 0);
}

TEST(LspPipes, GarbageOnTheWireIsAnsweredAndTheServerGoesOn) {
  ServerProcess lsp;
  lsp.Send(Request(1, "initialize", {{"capabilities", json::object()}}));
  EXPECT_TRUE(lsp.Answer(1).contains("result"));
  // Through the raw pipe: a frame without a length, then one of no JSON.
  lsp.Send(json("ignored"));
  lsp.Send(Request(2, "shutdown"));
  EXPECT_TRUE(lsp.Answer(2)["result"].is_null());
  // The refusal does not carry the id 2, so Answer put it among the notes on its way to the answer
  // for shutdown.
  EXPECT_EQ(lsp.notes.at(0)["error"]["code"], -32600) << "a string is no request";
  // Shutdown was answered but no exit notification followed; Wait closes the input, and the server
  // then ends with status 1.
  EXPECT_EQ(lsp.Wait(), 1) << "the input ended before exit";
}

}  // namespace
