/*
 * Takes JSON-RPC message bodies, calls the handler each one names, and hands the replies and
 * diagnostics to `send_` as JSON text. Receive checks the envelope, Dispatch enforces the order
 * initialize, work, shutdown, exit, and an exception from a handler becomes an error reply. Open
 * documents live in `documents_` by URI, their current text in `texts_` by normalized path, so
 * that includes can be read from the editor instead of the disk. An edit changes the text at once
 * but only marks the index stale and sets a due time. The index is rebuilt when something next
 * asks for it, the analysis when RunDue finds the time reached. Internal columns are bytes and are
 * converted to the client's encoding where JSON is read or written.
 */
#include "lsp/language_server.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "lsp/command_reference.h"
#include "support/installation.h"

namespace vek::lsp {

using nlohmann::json;

namespace {

// JSON-RPC and LSP error codes.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
constexpr int kServerNotInitialized = -32002;
constexpr int kRequestCancelled = -32800;
/// The notification an editor set-up sends when the cursor moves:
/// {"textDocument": {"uri"}, "position": {"line"}}, as a position request.
constexpr const char* kCursorLineMethod = "vek/cursorLine";
/// The command that starts the page preview: arguments [uri] or [uri, line]
/// (line 0-based, as positions are; without it the cursor's last line).
constexpr const char* kOpenPreviewCommand = "vek.openPreview";

// LSP's enumerations, by the names the protocol gives them.
constexpr int kSeverityError = 1;
constexpr int kSeverityWarning = 2;
constexpr int kCompletionFunction = 3;
constexpr int kCompletionVariable = 6;
constexpr int kCompletionKeyword = 14;
constexpr int kCompletionEnumMember = 20;
constexpr int kSnippetFormat = 2;
constexpr int kSymbolModule = 2;
constexpr int kSymbolNamespace = 3;
constexpr int kSymbolFunction = 12;
// Announced in Initialize; it lets the client send edits as ranges. DidChange still takes a change
// without a range as the whole new text.
constexpr int kSyncIncremental = 2;

// The line styles, as the LINE STYLES section of vek(5) lists them.
struct Letter {
  // Completion appends this to the command letter already typed: after `L`, the entry for 'V' is
  // offered as `LV`.
  char letter;
  const char* meaning;
};
constexpr Letter kLineStyles[] = {{'B', "bold"},
                                  {'V', "valley fold (dashes)"},
                                  {'M', "mountain fold (dash and dot)"},
                                  {'D', "dotted"}};

// A position's number: a whole number of JSON, bounded so that no sum of
// two overflows; anything else is an invalid parameter.
int IntegerOf(const json& value) {
  // 2.0 counts as a floating number in the JSON library, so it is refused like a string would be.
  // Receive turns this exception into kInvalidParams.
  if (!value.is_number_integer()) throw std::out_of_range("a position holds whole numbers");
  constexpr long long kBound = 1 << 28;
  // Non-negative numbers are parsed as unsigned. Reading one above the signed range as long long
  // would make it negative, so it is cut to the bound while still unsigned; two such bounds add up
  // to 2^29, which fits an int.
  if (value.is_number_unsigned()) {
    return static_cast<int>(std::min<unsigned long long>(value.get<unsigned long long>(), kBound));
  }
  return static_cast<int>(std::clamp<long long>(value.get<long long>(), -kBound, kBound));
}

// A document's version, `otherwise` when it has none that is a whole number.
int VersionOf(const json& item, int otherwise) {
  // The order of the tests matters: `contains` must have succeeded before the const `operator[]`,
  // which may not be used with a missing key.
  if (!item.is_object() || !item.contains("version") || !item["version"].is_number_integer()) {
    return otherwise;
  }
  return IntegerOf(item["version"]);
}

// A request's id as a key for cancellation.
std::string IdKey(const json& id) { return id.dump(); }

// Gives -1 for anything but a hexadecimal digit, by which PathOfUri recognizes a `%` that starts
// no escape.
int HexValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// UTF-16 code units of the UTF-8 bytes [0, byte) of `line`.
int Utf16Column(const std::string& line, int byte) {
  int units = 0;
  const int end = std::min<int>(byte, static_cast<int>(line.size()));
  for (int i = 0; i < end;) {
    const auto lead = static_cast<unsigned char>(line[static_cast<size_t>(i)]);
    // The lead byte alone tells the length of a character. Four-byte characters lie beyond U+FFFF
    // and take a surrogate pair: an `é` is 2 bytes and 1 unit, an emoji 4 bytes and 2 units.
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    units += length == 4 ? 2 : 1;
    i += length;
  }
  // Bytes past the end of the line count one unit each: byte 5 of "ab" gives 2 + 3 = 5. With an
  // empty line, a column therefore passes through unchanged, which RangeJson uses when it has no
  // text.
  return units + std::max(0, byte - end);
}

// The byte of `line` at UTF-16 column `units`.
int ByteColumn(const std::string& line, int units) {
  int i = 0;
  int counted = 0;
  // Whole characters are stepped over until enough units are counted, so the result never falls
  // inside a character. A column in the middle of a surrogate pair moves behind it: column 1
  // before an emoji gives byte 4.
  while (i < static_cast<int>(line.size()) && counted < units) {
    const auto lead = static_cast<unsigned char>(line[static_cast<size_t>(i)]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    counted += length == 4 ? 2 : 1;
    i += length;
  }
  // A character cut off at the end of the line can carry `i` past it; the result stays within the
  // line.
  return std::min<int>(i, static_cast<int>(line.size()));
}

// A file that cannot be opened gives an empty string, not an error. Binary mode keeps the bytes as
// they are on disk.
std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Works on the spelling alone, without looking at the disk: "/a/./b/../c.vek" becomes "/a/c.vek",
// while symbolic links stay unresolved. Keys of `texts_` and the paths compared with them must
// both have passed through here, or the same file would not match.
std::string Normalized(const std::string& path) {
  return std::filesystem::path(path).lexically_normal().string();
}

// Four significant digits, without trailing zeros: 12.3456 gives "12.35" and 0.5 gives "0.5".
std::string FormatNumber(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

// The item a report concerns. The reader reports standing just past the
// item it read and the blank after it (column from 1), so the item is the
// last one that ends before the column; at the line's start, the first.
TextRange ItemRange(const std::string& text, int line, int column) {
  auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == ','; };
  const int length = static_cast<int>(text.size());
  // For "A 1 2" and column 5, `end` starts at 4, steps back over the blank to 3, and `start` then
  // runs back to 2: the range is [2, 3), the "1". The clamp keeps a column outside the line from
  // indexing past the text.
  int end = std::clamp(column - 1, 0, length);
  while (end > 0 && blank(text[static_cast<size_t>(end - 1)])) --end;
  // Only blanks, or nothing, stand before the column, so the first item is sought forwards: "  ab"
  // with column 1 gives [2, 4). A line of blanks alone gives an empty range at its end.
  if (end == 0) {
    while (end < length && blank(text[static_cast<size_t>(end)])) ++end;
    int stop = end;
    while (stop < length && !blank(text[static_cast<size_t>(stop)])) ++stop;
    return TextRange{line, end, stop > end ? stop : length};
  }
  int start = end;
  while (start > 0 && !blank(text[static_cast<size_t>(start - 1)])) --start;
  return TextRange{line, start, end};
}

// Line `line` (from 0) of `text`, without its line end; false past the end.
bool LineOfText(const std::string& text, int line, std::string& out) {
  size_t at = 0;
  for (int i = 0; i < line; ++i) {
    at = text.find('\n', at);
    if (at == std::string::npos) return false;
    ++at;
  }
  size_t end = text.find('\n', at);
  if (end == std::string::npos) end = text.size();
  out = text.substr(at, end - at);
  // With CR LF line ends the carriage return would otherwise count as a column of the line.
  if (!out.empty() && out.back() == '\r') out.pop_back();
  // For a negative line the loop does not run and `out` receives the first line, yet the result is
  // false; callers must not use `out` then.
  return line >= 0;
}

// Drops folders and extension: both "parts/base" and "/x/base.vek" give "base". Publish relies on
// this to match the name in an include line with the path in a diagnostic.
std::string Basename(const std::string& path) {
  return std::filesystem::path(path).stem().string();
}

}  // namespace

// The empty string means that the URI names no file here; callers test for it.
std::string PathOfUri(const std::string& uri) {
  const std::string scheme = "file://";
  if (uri.compare(0, scheme.size(), scheme) != 0) return "";
  std::string path;
  for (size_t i = scheme.size(); i < uri.size(); ++i) {
    // An escape needs two digits within the string. A `%` without them is kept as an ordinary
    // character.
    if (uri[i] == '%' && i + 2 < uri.size() && HexValue(uri[i + 1]) >= 0 &&
        HexValue(uri[i + 2]) >= 0) {
      // "%20" gives 2 * 16 + 0 = 32, a blank. Escapes are decoded byte by byte, so a UTF-8
      // character spread over several of them comes together again in `path`.
      path += static_cast<char>(HexValue(uri[i + 1]) * 16 + HexValue(uri[i + 2]));
      i += 2;
    } else {
      path += uri[i];
    }
  }
  // file://host/path: only the local host's files are ours.
  if (path.empty() || path[0] != '/') {
    const size_t slash = path.find('/');
    path = slash == std::string::npos ? "" : path.substr(slash);
  }
  return path;
}

std::string UriOfPath(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (char ch : path) {
    // A plain char may be negative, which neither std::isalnum nor the index into `kHex` allows.
    const auto byte = static_cast<unsigned char>(ch);
    // Everything else is escaped bytewise: `é`, the bytes C3 A9, becomes "%C3%A9". The slash must
    // stay bare, as it separates the folders.
    if (std::isalnum(byte) || std::string("/-._~").find(ch) != std::string::npos) {
      uri += ch;
    } else {
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 15];
    }
  }
  return uri;
}

// `quiet` is how long a document must go without an edit before it is analyzed again; DidChange
// adds it to the current time.
LanguageServer::LanguageServer(Sender send, std::chrono::milliseconds quiet)
    : send_(std::move(send)), quiet_(quiet) {}

// By default `dump` throws on a string that is not valid UTF-8. Source lines and messages may hold
// such bytes, so they are replaced and the reply still goes out. The same holds for the two
// methods below.
void LanguageServer::Respond(const json& id, json result) {
  send_(json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}.dump(
      -1, ' ', false, json::error_handler_t::replace));
}

// `id` is null where the request's own id could not be read.
void LanguageServer::RespondError(const json& id, int code, const std::string& text) {
  send_(json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", text}}}}.dump(
      -1, ' ', false, json::error_handler_t::replace));
}

// Carries no id, so the client sends no answer to it.
void LanguageServer::Notify(const std::string& method, json params) {
  send_(json{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}}.dump(
      -1, ' ', false, json::error_handler_t::replace));
}

// The frame gave no body from which an id could be taken, hence the null id.
void LanguageServer::BadFrame(const std::string& problem) {
  RespondError(nullptr, kParseError, "unreadable message: " + problem);
}

void LanguageServer::ReceiveBatch(const std::vector<std::string>& bodies) {
  // Cancellations first: they may follow the request they cancel.
  for (const std::string& body : bodies) {
    // Parsing without exceptions gives a discarded value for bad JSON, which is no object and is
    // passed over here; Receive reports it in the second loop.
    const json message = json::parse(body, nullptr, false);
    if (message.is_object() && message.value("method", "") == "$/cancelRequest" &&
        message.contains("params") && message["params"].is_object() &&
        message["params"].contains("id")) {
      // The key is the id's JSON text, so the number 1 and the string "1" stay different ids.
      cancelled_.insert(IdKey(message["params"]["id"]));
    }
  }
  for (const std::string& body : bodies) Receive(body);
  // A cancellation holds for its batch only. Kept longer, it would reject a later request that
  // uses the same id again.
  cancelled_.clear();
}

void LanguageServer::Receive(const std::string& body) {
  // After `exit` nothing is answered, not even the rest of the same batch.
  if (exited_) return;
  json message = json::parse(body, nullptr, false);
  if (message.is_discarded()) {
    RespondError(nullptr, kParseError, "the message is no JSON");
    return;
  }
  if (!message.is_object()) {
    RespondError(nullptr, kInvalidRequest, "a message is a JSON object");
    return;
  }
  // Only the presence of an id separates a request from a notification. A null id is still a
  // request, so `hasId` must be asked, not whether `id` is null.
  const bool hasId = message.contains("id");
  const json id = hasId ? message["id"] : json(nullptr);
  if (hasId && !id.is_number_integer() && !id.is_string() && !id.is_null()) {
    RespondError(nullptr, kInvalidRequest, "the id is a number or a string");
    return;
  }
  if (!message.contains("method")) {
    // A response to a request of ours (we send none) or garbage.
    if (!hasId || (!message.contains("result") && !message.contains("error"))) {
      RespondError(id, kInvalidRequest, "no method");
    }
    return;
  }
  // A missing "jsonrpc" reads as null and fails the comparison too. From here on, faults in a
  // notification are dropped silently, since it may not be answered.
  if (!message["method"].is_string() || message.value("jsonrpc", json()) != "2.0") {
    if (hasId) RespondError(id, kInvalidRequest, "not a JSON-RPC 2.0 request");
    return;
  }
  if (message.contains("params") && !message["params"].is_object() &&
      !message["params"].is_array()) {
    if (hasId) RespondError(id, kInvalidParams, "params are an object or an array");
    return;
  }
  if (hasId && cancelled_.count(IdKey(id)) != 0) {
    RespondError(id, kRequestCancelled, "cancelled");
    return;
  }
  try {
    // A handler's result is computed before Respond is called, so when the handler throws, no
    // reply has gone out and the error below is the only one.
    Dispatch(message);
  } catch (const json::exception& e) {
    // Missing keys and wrong types met by `at` and `get` end here, which lets the handlers read
    // their parameters without checks. The library's exceptions derive from std::exception, so
    // this clause must come before the general one.
    if (hasId) RespondError(id, kInvalidParams, std::string("invalid params: ") + e.what());
  } catch (const std::out_of_range& e) {
    // Thrown by the server's own checks, such as a document that is not open or a position that is
    // no whole number.
    if (hasId) RespondError(id, kInvalidParams, e.what());
  } catch (const std::exception& e) {
    // What is left is not the fault of the parameters, for example a preview that could not be
    // started.
    if (hasId) RespondError(id, kInternalError, e.what());
  }
}

void LanguageServer::Dispatch(const json& message) {
  // The conversion relies on Receive, which has checked that the method is a string.
  const std::string method = message["method"];
  const bool request = message.contains("id");
  const json id = request ? message["id"] : json(nullptr);
  const json params = message.value("params", json::object());
  // Tested before the state checks, so that it works before initialize and after shutdown as well.
  if (method == "exit") {
    exited_ = true;
    return;
  }
  if (!initialized_) {
    if (method == "initialize" && request) {
      Respond(id, Initialize(params));
      // Set only after Initialize has succeeded: if it throws, the client can send the request
      // again. Notifications that arrive earlier are dropped.
      initialized_ = true;
    } else if (request) {
      RespondError(id, kServerNotInitialized, "initialize first");
    }
    return;
  }
  // From shutdown on, only `exit` still has an effect; requests get an error and other
  // notifications are ignored.
  if (shutdown_) {
    if (request) RespondError(id, kInvalidRequest, "the server is shut down");
    return;
  }
  if (!request) {
    if (method == "textDocument/didOpen") {
      DidOpen(params);
    } else if (method == "textDocument/didChange") {
      DidChange(params);
    } else if (method == "textDocument/didClose") {
      DidClose(params);
    } else if (method == kCursorLineMethod) {
      CursorMoved(params);
    }
    // Other notifications ($/cancelRequest, initialized, didSave) need nothing.
    return;
  }
  if (method == "initialize") {
    RespondError(id, kInvalidRequest, "initialize was already sent");
  } else if (method == "shutdown") {
    // Also stops RunDue, so that no diagnostics follow the reply.
    shutdown_ = true;
    Respond(id, nullptr);
  } else if (method == "textDocument/hover") {
    Respond(id, Hover(params));
  } else if (method == "textDocument/definition") {
    Respond(id, Definition(params));
  } else if (method == "textDocument/references") {
    Respond(id, References(params));
  } else if (method == "textDocument/completion") {
    Respond(id, Completion(params));
  } else if (method == "textDocument/documentSymbol") {
    Respond(id, DocumentSymbols(params));
  } else if (method == "textDocument/foldingRange") {
    Respond(id, FoldingRanges(params));
  } else if (method == "textDocument/documentHighlight") {
    // Asked as the cursor moves: the preview follows; no highlights.
    CursorMoved(params);
    Respond(id, nullptr);
  } else if (method == "workspace/executeCommand") {
    Respond(id, ExecuteCommand(params));
  } else {
    RespondError(id, kMethodNotFound, "unknown method " + method);
  }
}

json LanguageServer::Initialize(const json& params) {
  // Each level falls back to an empty value, so a client that says nothing about encodings gets
  // UTF-16, the protocol's default.
  const json encodings = params.value("capabilities", json::object())
                             .value("general", json::object())
                             .value("positionEncodings", json::array());
  // Decides how every later column is read and written. With UTF-8 the client's columns are bytes,
  // as the index's are, and need no conversion.
  utf8_ = encodings.is_array() &&
          std::find(encodings.begin(), encodings.end(), "utf-8") != encodings.end();
  // Keep this in step with Dispatch: a request announced here without a branch there is answered
  // with kMethodNotFound. The trigger characters `.` and `#` belong to the point lists in
  // Completion.
  return json{{"capabilities",
               {{"positionEncoding", utf8_ ? "utf-8" : "utf-16"},
                {"textDocumentSync", {{"openClose", true}, {"change", kSyncIncremental}}},
                {"hoverProvider", true},
                {"definitionProvider", true},
                {"referencesProvider", true},
                {"completionProvider", {{"triggerCharacters", {".", "#", "?"}}}},
                {"documentSymbolProvider", true},
                {"foldingRangeProvider", true},
                {"documentHighlightProvider", true},
                {"executeCommandProvider", {{"commands", {kOpenPreviewCommand}}}}}},
              {"serverInfo", {{"name", "vek-lsp"}, {"version", ProjectVersion()}}}};
}

// The reference points into `documents_` and ends with the entry. With `indexed` the index is
// brought up to date first, as handlers that read `doc.index` directly need; DidChange passes
// false because it is about to make the index stale anyway.
LanguageServer::Document& LanguageServer::DocumentOf(const json& params, bool indexed) {
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  auto found = documents_.find(uri);
  // A request gets this as an invalid parameter; for a notification Receive drops it.
  if (found == documents_.end()) throw std::out_of_range("document not open: " + uri);
  if (indexed) IndexOf(found->second);
  return found->second;
}

// Reads `doc.index` as it stands, so the document must come from DocumentOf with an up-to-date
// index. `column` comes out in bytes.
void LanguageServer::PositionOf(const Document& doc, const json& params, int& line,
                                int& column) const {
  const json& position = params.at("position");
  line = IntegerOf(position.at("line"));
  const int character = IntegerOf(position.at("character"));
  const std::vector<std::string>& lines = doc.index.lines();
  // A line outside the document is passed on as it is, with column 0; it is left to the lookups to
  // find nothing there.
  if (line < 0 || line >= static_cast<int>(lines.size())) {
    column = 0;
    return;
  }
  const std::string& text = lines[static_cast<size_t>(line)];
  column = utf8_ ? std::clamp(character, 0, static_cast<int>(text.size()))
                 : ByteColumn(text, std::max(0, character));
}

json LanguageServer::RangeJson(const DocumentIndex& index, const TextRange& range) const {
  const std::vector<std::string>& lines = index.lines();
  // Without the line's text the columns cannot be converted and are written as they are.
  if (range.line < 0 || range.line >= static_cast<int>(lines.size())) return RangeJson("", range);
  return RangeJson(lines[static_cast<size_t>(range.line)], range);
}

// Rebuilding waits until somebody needs the index, so a run of edits costs one rebuild. It
// replaces `doc.index`, so pointers into the old one must not be kept across a call on a stale
// document.
const DocumentIndex& LanguageServer::IndexOf(Document& doc) {
  if (doc.indexStale) {
    doc.index = DocumentIndex(texts_[doc.path]);
    doc.indexStale = false;
  }
  return doc.index;
}

// `lineText` must be the text of `range.line`, because UTF-16 columns are counted in it. A
// TextRange has a single line, so start and end share it.
json LanguageServer::RangeJson(const std::string& lineText, const TextRange& range) const {
  auto column = [&](int byte) { return utf8_ ? byte : Utf16Column(lineText, byte); };
  return json{{"start", {{"line", range.line}, {"character", column(range.start)}}},
              {"end", {{"line", range.line}, {"character", column(range.end)}}}};
}

// `index` must belong to the file that `uri` names, as the columns are converted through its
// lines.
json LanguageServer::Location(const std::string& uri, const DocumentIndex& index,
                              const TextRange& range) const {
  return json{{"uri", uri}, {"range", RangeJson(index, range)}};
}

void LanguageServer::DidOpen(const json& params) {
  const json& item = params.at("textDocument");
  const std::string uri = item.at("uri").get<std::string>();
  Document doc;
  doc.uri = uri;
  // ExecuteCommand falls back on this document when it is called without arguments.
  lastCursorUri_ = uri;
  doc.path = Normalized(PathOfUri(uri));
  doc.version = VersionOf(item, 0);
  const std::string text = item.at("text").get<std::string>();
  doc.index = DocumentIndex(text);
  // A document that is no file has no path to be included by, and its text is not stored.
  if (!doc.path.empty()) texts_[doc.path] = text;
  // Due at once: an opened document is analyzed at the next RunDue, without the quiet time.
  doc.due = Clock::now();
  // Copied first, since `doc` is moved from in the next statement.
  const std::string path = doc.path;
  documents_[uri] = std::move(doc);
  // Documents that include this file have so far been analyzed with the version on disk; now the
  // editor's text counts.
  ScheduleIncluders(path, Clock::now());
}

void LanguageServer::DidChange(const json& params) {
  Document& doc = DocumentOf(params, false);
  // A reference to the stored text, so that each change applies to the result of the one before
  // it, as the protocol requires.
  std::string& text = texts_[doc.path];
  for (const json& change : params.at("contentChanges")) {
    // A change without a range replaces the whole text, whatever the earlier changes of this
    // message did.
    if (!change.contains("range")) {
      text = change.at("text").get<std::string>();
      continue;
    }
    // An edit of a range: positions through the lines of the text as it is.
    auto offset = [&](const json& position) {
      const int line = IntegerOf(position.at("line"));
      const int character = IntegerOf(position.at("character"));
      size_t at = 0;
      for (int i = 0; i < line; ++i) {
        at = text.find('\n', at);
        // A line past the end means the end of the text, so an edit there appends.
        if (at == std::string::npos) return text.size();
        ++at;
      }
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string lineText = text.substr(at, end - at);
      // A column beyond the line then lands before the carriage return and does not split a CR LF
      // pair.
      if (!lineText.empty() && lineText.back() == '\r') lineText.pop_back();
      const int byte = utf8_ ? std::clamp(character, 0, static_cast<int>(lineText.size()))
                             : ByteColumn(lineText, std::max(0, character));
      return std::min(text.size(), at + static_cast<size_t>(byte));
    };
    const size_t start = offset(change.at("range").at("start"));
    // An end before the start is raised to it, which turns the edit into an insertion and keeps
    // the unsigned length from wrapping around.
    const size_t end = std::max(start, offset(change.at("range").at("end")));
    text.replace(start, end - start, change.at("text").get<std::string>());
  }
  doc.version = VersionOf(params.at("textDocument"), doc.version);
  doc.indexStale = true;
  // Each edit moves the document's own due time back again, so the analysis waits until typing
  // pauses for `quiet_`.
  const Clock::time_point when = Clock::now() + quiet_;
  doc.due = when;
  ScheduleIncluders(doc.path, when);
}

void LanguageServer::DidClose(const json& params) {
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  auto found = documents_.find(uri);
  if (found == documents_.end()) return;
  // The path is copied because the entry that holds it is erased before its last use.
  const std::string path = found->second.path;
  texts_.erase(path);
  documents_.erase(found);
  if (lastCursorUri_ == uri) lastCursorUri_.clear();
  // An empty list clears the marks; the editor would otherwise keep showing the last ones
  // published.
  Notify("textDocument/publishDiagnostics", json{{"uri", uri}, {"diagnostics", json::array()}});
  // Those that include it read it from the disk again.
  ScheduleIncluders(path, Clock::now());
}

void LanguageServer::CursorMoved(const json& params) {
  const std::string uri = params.at("textDocument").at("uri").get<std::string>();
  const json& line = params.at("position").at("line");
  if (!line.is_number_integer() || line.get<long>() < 0) {
    throw std::out_of_range("position.line is not a line");
  }
  const std::string path = PathOfUri(uri);
  if (path.empty()) return;
  const long shown = line.get<long>() + 1;
  if (auto found = documents_.find(uri); found != documents_.end()) {
    found->second.cursorLine = shown;
    lastCursorUri_ = uri;
  }
  // Nobody may be listening: the preview is not running. That is no error.
  preview_.TellLine(path, shown);
}

json LanguageServer::ExecuteCommand(const json& params) {
  const std::string command = params.at("command").get<std::string>();
  if (command != kOpenPreviewCommand) throw std::out_of_range("unknown command " + command);
  const json arguments = params.value("arguments", json::array());
  // Without arguments (an editor's generic command prompt): the document
  // whose cursor moved or that was opened last.
  if (arguments.is_array() && arguments.empty() && !lastCursorUri_.empty()) {
    // The call passes one argument, so it does not come through this branch again.
    return ExecuteCommand({{"command", command}, {"arguments", {lastCursorUri_}}});
  }
  if (!arguments.is_array() || arguments.empty() || !arguments[0].is_string()) {
    throw std::out_of_range(std::string(kOpenPreviewCommand) + " takes [uri] or [uri, line]");
  }
  const std::string uri = arguments[0].get<std::string>();
  const std::string path = PathOfUri(uri);
  if (path.empty()) throw std::out_of_range("not a file: URI: " + uri);
  // Lines count from 1 here, so 0 stands for no known line. It remains when the call gives no line
  // and the document is not open. An argument of 4 becomes 5.
  long line = 0;
  if (arguments.size() > 1) {
    if (!arguments[1].is_number_integer() || arguments[1].get<long>() < 0) {
      throw std::out_of_range("the line is not a line number");
    }
    line = arguments[1].get<long>() + 1;
  } else if (auto found = documents_.find(uri); found != documents_.end()) {
    line = found->second.cursorLine;
  }
  std::string reason;
  // Receive answers this exception with kInternalError and the reason as its text.
  if (!preview_.OpenPreview(path, line, reason)) throw std::runtime_error(reason);
  return nullptr;
}

void LanguageServer::ScheduleIncluders(const std::string& path, Clock::time_point when) {
  for (auto& [uri, doc] : documents_) {
    // The list comes from the last analysis. A document opened but not yet analyzed has an empty
    // one, but DidOpen has already made it due.
    const std::vector<std::string>& files = doc.analysis.includedFiles;
    const bool includes = std::any_of(files.begin(), files.end(),
                                      [&](const std::string& f) { return Normalized(f) == path; });
    // A due time is only brought forward, never put off: a document due in 100 ms stays so when
    // `when` is 300 ms away.
    if (includes && (!doc.due || *doc.due > when)) doc.due = when;
  }
}

// The earliest due time of the open documents, or nothing when none waits for an analysis. It
// tells a caller how long it may wait before RunDue has work.
std::optional<LanguageServer::Clock::time_point> LanguageServer::NextDue() const {
  std::optional<Clock::time_point> next;
  for (const auto& [uri, doc] : documents_) {
    if (doc.due && (!next || *doc.due < *next)) next = doc.due;
  }
  return next;
}

void LanguageServer::RunDue(Clock::time_point now) {
  if (shutdown_ || exited_) return;
  for (auto& [uri, doc] : documents_) {
    if (!doc.due || *doc.due > now) continue;
    // Cleared before the work, so the document runs once and then rests until an edit or
    // ScheduleIncluders sets a new time. Neither Analyze nor Publish adds or removes documents,
    // which this loop depends on.
    doc.due.reset();
    Analyze(doc);
    Publish(doc);
  }
}

void LanguageServer::Analyze(Document& doc) {
  // Starting afresh keeps results of the previous run from surviving a failed one.
  doc.analysis = Analysis{};
  if (doc.path.empty()) return;
  try {
    // Passing `texts_` lets unsaved text of open documents, included ones too, take the place of
    // the files on disk.
    doc.analysis = AnalyzeDescription(doc.path, texts_);
  } catch (const std::exception& e) {
    // The converter turns its own failures into exit statuses; anything
    // else is a fault of ours, shown rather than fatal to the session.
    doc.analysis.exitStatus = 255;
    // Publish recognizes this by status 255 with a message and shows it at the top of the
    // document.
    doc.analysis.stopMessage = std::string("vek-lsp: the analysis failed: ") + e.what();
  }
}

void LanguageServer::Publish(Document& doc) {
  json diagnostics = json::array();
  const std::string& source = texts_[doc.path];
  std::string lineText;
  for (const Diagnostic& d : doc.analysis.diagnostics) {
    // Both sides are normalized, so a file reported under a different spelling of the same path
    // still counts as this document.
    const bool here = Normalized(d.file) == doc.path;
    TextRange range;
    std::string text = d.text;
    if (here && LineOfText(source, static_cast<int>(d.line) - 1, lineText)) {
      range = ItemRange(lineText, static_cast<int>(d.line) - 1, d.column);
    } else if (here) {
      // The line does not exist in the current text. The range stays at its default, and the
      // buffer is cleared so that no other line's text is used to convert its columns.
      lineText.clear();
    } else {
      // An included file's error stands on the include line that reads it.
      const std::string stem = Basename(d.file);
      // Remains the start of the document when no include line fits, for example for a file that
      // is only included indirectly.
      range = TextRange{0, 0, 0};
      const DocumentIndex& index = IndexOf(doc);
      for (const IncludeLine& include : index.includes()) {
        if (include.currentFile || Basename(include.name) == stem) {
          range = include.range;
          break;
        }
      }
      // The columns of the include line are converted below and need that line's text.
      LineOfText(source, range.line, lineText);
      // The mark stands on the include line, so the message itself has to name the real place.
      text = d.file + ":" + std::to_string(d.line) + ": " + d.text;
    }
    json item{{"range", RangeJson(lineText, range)},
              {"severity", d.warning ? kSeverityWarning : kSeverityError},
              {"source", "vek"},
              {"message", text}};
    if (!here && !d.file.empty()) {
      const TextRange there{static_cast<int>(std::max(1L, d.line)) - 1, 0, 0};
      item["relatedInformation"] =
          json::array({json{{"location", json{{"uri", UriOfPath(d.file)},
                                              {"range", RangeJson(DocumentIndex(), there)}}},
                            {"message", d.text}}});
    }
    diagnostics.push_back(std::move(item));
  }
  if (doc.analysis.exitStatus == 255 && !doc.analysis.stopMessage.empty()) {
    diagnostics.push_back(json{{"range", RangeJson("", TextRange{0, 0, 0})},
                               {"severity", kSeverityError},
                               {"source", "vek"},
                               {"message", doc.analysis.stopMessage}});
  }
  // Sent even when the list is empty, because each publication replaces the one before and so
  // removes marks of repaired errors. The version lets the client match the list to its text.
  Notify("textDocument/publishDiagnostics",
         json{{"uri", doc.uri}, {"version", doc.version}, {"diagnostics", diagnostics}});
}

// From "/a/main.vek" the name "parts/base" gives "/a/parts/base.vek". An absolute name replaces
// the folder. The result is normalized, so it can be looked up in `texts_`.
std::string LanguageServer::IncludedPath(const Document& doc, const IncludeLine& include) const {
  if (include.currentFile) return doc.path;
  const std::filesystem::path folder = std::filesystem::path(doc.path).parent_path();
  return Normalized((folder / (include.name + ".vek")).string());
}

// `path` must be normalized, or an open document is missed and the disk read instead. A missing
// file gives the index of an empty text.
DocumentIndex LanguageServer::IndexOfFile(const std::string& path) const {
  if (auto open = texts_.find(path); open != texts_.end()) return DocumentIndex(open->second);
  return DocumentIndex(ReadFileText(path));
}

json LanguageServer::Hover(const json& params) {
  const Document& doc = DocumentOf(params);
  int line = 0;
  int column = 0;
  PositionOf(doc, params, line, column);
  const DocumentIndex& index = doc.index;
  std::string text;
  TextRange range;
  auto lineText = [&](int at) {
    const std::vector<std::string>& lines = index.lines();
    return at >= 0 && at < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(at)] : "";
  };
  // The kinds are tried in a fixed order and the first hit wins, so a point inside a command is
  // explained as the point. The command word comes last.
  if (const PointMention* point = index.PointAt(line, column)) {
    range = point->range;
    // A mention that is itself a definition explains itself; for a use, the index finds the
    // definition that serves its line.
    const PointMention* definition =
        point->definition ? point : index.PointDefinitionFor(point->letter, line);
    text = std::string("**Point ") + point->letter + "**";
    if (definition == nullptr) {
      text += "\n\nnot defined in this file";
    } else {
      // The values come from the last analysis, the definition from the current index, which may
      // be newer. Letter, file and line must agree (values count lines from 1, ranges from 0);
      // without a match the coordinates are left out.
      for (const PointValue& value : doc.analysis.points) {
        if (value.letter == point->letter && value.line == definition->range.line + 1 &&
            Normalized(value.file) == doc.path) {
          text += " = (" + FormatNumber(value.at.x) + ", " + FormatNumber(value.at.y) + ")";
          break;
        }
      }
      text += "\n\nDefined on line " + std::to_string(definition->range.line + 1) +
              ":\n\n```vek\n" + lineText(definition->range.line) + "\n```";
    }
  } else if (const MacroMention* macro = index.MacroAt(line, column)) {
    range = macro->range;
    text = std::string("**Macro ") + macro->letter + "**";
    for (const MacroMention& m : index.macros()) {
      if (m.definition && m.letter == macro->letter) {
        text += "\n\nRecorded from line " + std::to_string(m.range.line + 1);
        break;
      }
    }
  } else if (const IncludeLine* include = index.IncludeAt(line, column)) {
    range = include->range;
    const std::string path = IncludedPath(doc, *include);
    text = "**Include** reads `" + path + "`";
    if (!include->sub.empty()) text += ", subdiagram `" + include->sub + "`";
    // A file that is open but not yet saved exists only in `texts_`, so both places are checked.
    if (!std::filesystem::exists(path) && texts_.count(path) == 0) text += "\n\n(file not found)";
  } else if (const SubdiagramLabel* label = index.LabelAt(line, column)) {
    range = label->range;
    text = "**Subdiagram** `" + label->name + "`";
  } else if (const CommandWord* word = index.CommandAt(line, column)) {
    const CommandSection* section = FindCommandSection(word->letter);
    // A null result tells the client that there is nothing to show.
    if (section == nullptr) return nullptr;
    range = word->range;
    text = std::string("**") + section->letter + " \u2014 " + section->title + "**";
    if (!section->text.empty()) text += "\n\n" + section->text;
    for (const CommandForm* form : FormsFor(*section, word->word)) {
      text += "\n\n`" + form->form + "`";
      if (!form->meaning.empty()) text += " \u2014 " + form->meaning;
    }
  } else {
    return nullptr;
  }
  return json{{"contents", {{"kind", "markdown"}, {"value", text}}},
              {"range", RangeJson(index, range)}};
}

json LanguageServer::Definition(const json& params) {
  const Document& doc = DocumentOf(params);
  int line = 0;
  int column = 0;
  PositionOf(doc, params, line, column);
  const DocumentIndex& index = doc.index;
  if (const PointMention* point = index.PointAt(line, column)) {
    const PointMention* definition =
        point->definition ? point : index.PointDefinitionFor(point->letter, line);
    // A point without a definition gives null, not an error.
    if (definition == nullptr) return nullptr;
    return Location(doc.uri, index, definition->range);
  }
  if (const MacroMention* macro = index.MacroAt(line, column)) {
    for (const MacroMention& m : index.macros()) {
      if (m.definition && m.letter == macro->letter) return Location(doc.uri, index, m.range);
    }
    return nullptr;
  }
  if (const IncludeLine* include = index.IncludeAt(line, column)) {
    const std::string path = IncludedPath(doc, *include);
    // Built from the target's own text, as the label's range and its columns belong to that file.
    const DocumentIndex target = IndexOfFile(path);
    if (!include->sub.empty()) {
      for (const SubdiagramLabel& label : target.labels()) {
        if (label.name == include->sub) return Location(UriOfPath(path), target, label.range);
      }
    }
    // Without a subdiagram, or with one the file does not have, the jump goes to the start of the
    // file.
    return Location(UriOfPath(path), target, TextRange{0, 0, 0});
  }
  if (const SubdiagramLabel* label = index.LabelAt(line, column)) {
    // A label is its own definition.
    return Location(doc.uri, index, label->range);
  }
  return nullptr;
}

json LanguageServer::References(const json& params) {
  const Document& doc = DocumentOf(params);
  int line = 0;
  int column = 0;
  PositionOf(doc, params, line, column);
  // A request without a context is taken to want the declaration too.
  const bool withDeclaration =
      params.value("context", json::object()).value("includeDeclaration", true);
  const DocumentIndex& index = doc.index;
  json found = json::array();
  if (const PointMention* point = index.PointAt(line, column)) {
    // The mentions that this definition of the letter serves.
    const PointMention* definition =
        point->definition ? point : index.PointDefinitionFor(point->letter, line);
    // Mentions are compared by address with `definition`, which points into this index; `m` must
    // therefore stay a reference, as a copy would never be equal.
    for (const PointMention& m : index.points()) {
      if (m.letter != point->letter) continue;
      // A definition passes only if it is the one sought and declarations are wanted, a use only
      // if the same definition serves it. For a letter defined twice, uses served by the other
      // definition are left out. If the point is undefined, `definition` is null and the other
      // undefined uses are listed.
      if (m.definition ? &m != definition || !withDeclaration
                       : index.PointDefinitionFor(m.letter, m.range.line) != definition) {
        continue;
      }
      found.push_back(Location(doc.uri, index, m.range));
    }
    return found;
  }
  if (const MacroMention* macro = index.MacroAt(line, column)) {
    for (const MacroMention& m : index.macros()) {
      if (m.letter == macro->letter && (withDeclaration || !m.definition)) {
        found.push_back(Location(doc.uri, index, m.range));
      }
    }
    return found;
  }
  // Includes and labels: every include line of the open documents that
  // reads the same file (and subdiagram).
  std::string file;
  std::string sub;
  if (const IncludeLine* include = index.IncludeAt(line, column)) {
    file = IncludedPath(doc, *include);
    sub = include->sub;
  } else if (const SubdiagramLabel* label = index.LabelAt(line, column)) {
    file = doc.path;
    sub = label->name;
    if (withDeclaration) found.push_back(Location(doc.uri, index, label->range));
  } else {
    return found;
  }
  for (auto& [uri, other] : documents_) {
    // IndexOf refreshes the index of each document, so `other.index` is current in the Location
    // below.
    for (const IncludeLine& include : IndexOf(other).includes()) {
      // An empty `sub` means the whole file was asked about, and then includes of any of its
      // subdiagrams count.
      if (IncludedPath(other, include) == file && (sub.empty() || include.sub == sub)) {
        found.push_back(Location(uri, other.index, include.range));
      }
    }
  }
  return found;
}

json LanguageServer::Completion(const json& params) {
  const Document& doc = DocumentOf(params);
  int line = 0;
  int column = 0;
  PositionOf(doc, params, line, column);
  const std::string live = doc.index.LiveText(line);
  const std::string before = live.substr(0, std::min<size_t>(column, live.size()));
  json items = json::array();
  const size_t first = before.find_first_not_of(" \t");
  // What stands before the cursor without its indentation; empty on a blank line.
  const std::string typed = first == std::string::npos ? "" : before.substr(first);
  // After these characters only points make sense, so the list is returned even when it is empty
  // and no commands are mixed in.
  if (!typed.empty() && (typed.back() == '.' || typed.back() == '#')) {
    const std::vector<char> letters = doc.index.PointsBefore(line);
    for (char letter : letters) {
      std::string label(1, letter);
      // After `#` a coordinate is expected, so each point gives two entries: A becomes AX and AY.
      if (typed.back() == '#') {
        items.push_back(json{{"label", label + "X"},
                             {"kind", kCompletionVariable},
                             {"detail", std::string("x of point ") + letter}});
        items.push_back(json{{"label", label + "Y"},
                             {"kind", kCompletionVariable},
                             {"detail", std::string("y of point ") + letter}});
      } else {
        items.push_back(json{{"label", label},
                             {"kind", kCompletionVariable},
                             {"detail", std::string("point ") + letter}});
      }
    }
    return json{{"isIncomplete", false}, {"items", items}};
  }
  // A command can only begin a line below the header. A blank in `typed` means that the command
  // word is finished and its arguments have begun.
  const bool atCommand =
      typed.find_first_of(" \t") == std::string::npos && line > doc.index.headerEnd();
  if (!atCommand) return json{{"isIncomplete", false}, {"items", items}};
  const char letter =
      typed.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(typed[0])));
  // Offered only directly after the letter. The test ignores case but the label keeps what was
  // typed: `l` gives `lV`.
  if (typed.size() == 1 && (letter == 'L' || letter == 'R' || letter == 'B')) {
    for (const Letter& style : kLineStyles) {
      items.push_back(json{{"label", typed + style.letter},
                           {"kind", kCompletionEnumMember},
                           {"detail", std::string("line style: ") + style.meaning}});
    }
  }
  // All snippets are offered whatever was typed. Their edit covers the text from the first
  // non-blank to the cursor: for "  mo" with the cursor at 4 it replaces [2, 4), so the typed
  // letters are not left in front of the snippet. On a blank line the range is empty.
  for (const CommandSnippet& snippet : CommandSnippets()) {
    json item{{"label", snippet.label},
              {"kind", snippet.label[0] == '?' ? kCompletionKeyword : kCompletionFunction},
              {"detail", snippet.detail},
              {"insertText", snippet.snippet},
              {"insertTextFormat", kSnippetFormat}};
    // The client filters on what is typed from the first letter on.
    item["textEdit"] = json{
        {"range",
         RangeJson(doc.index,
                   TextRange{line, static_cast<int>(first == std::string::npos ? column : first),
                             column})},
        {"newText", snippet.snippet}};
    items.push_back(std::move(item));
  }
  return json{{"isIncomplete", false}, {"items", items}};
}

json LanguageServer::DocumentSymbols(const json& params) {
  const Document& doc = DocumentOf(params);
  const DocumentIndex& index = doc.index;
  json symbols = json::array();
  for (const DiagramEntry& diagram : index.diagrams()) {
    // Keeps the range from ending before the line of the label, which it has to contain.
    const int lastLine = std::max(diagram.labelRange.line, diagram.endLine);
    const int lastLength = static_cast<int>(index.lines()[static_cast<size_t>(lastLine)].size());
    // A TextRange covers one line, so the range of the diagram is put together from two: the start
    // from the label's line and the end from the last line, each converted with its own text.
    json whole = RangeJson(index, TextRange{diagram.labelRange.line, 0, 0});
    whole["end"] = RangeJson(index, TextRange{lastLine, lastLength, lastLength})["end"];
    // The protocol does not allow an empty name, and "Diagram ?" still shows an entry without a
    // label.
    json symbol{{"name", "Diagram " + (diagram.label.empty() ? std::string("?") : diagram.label)},
                {"kind", kSymbolNamespace},
                {"range", whole},
                {"selectionRange", RangeJson(index, diagram.labelRange)}};
    if (!diagram.caption.empty()) symbol["detail"] = diagram.caption;
    symbols.push_back(std::move(symbol));
  }
  for (const SubdiagramLabel& label : index.labels()) {
    symbols.push_back(json{{"name", "<" + label.name},
                           {"kind", kSymbolModule},
                           {"range", RangeJson(index, label.range)},
                           {"selectionRange", RangeJson(index, label.range)}});
  }
  for (const MacroMention& macro : index.macros()) {
    // Only recordings belong in the outline; uses of a macro are skipped.
    if (!macro.definition) continue;
    symbols.push_back(json{{"name", std::string("Macro ") + macro.letter},
                           {"kind", kSymbolFunction},
                           {"range", RangeJson(index, macro.range)},
                           {"selectionRange", RangeJson(index, macro.range)}});
  }
  return symbols;
}

json LanguageServer::FoldingRanges(const json& params) {
  const Document& doc = DocumentOf(params);
  json ranges = json::array();
  for (const DiagramEntry& diagram : doc.index.diagrams()) {
    // A diagram on a single line has nothing to fold.
    if (diagram.endLine > diagram.labelRange.line) {
      ranges.push_back(json{{"startLine", diagram.labelRange.line}, {"endLine", diagram.endLine}});
    }
  }
  // The kind lets an editor fold all comments with one command.
  for (const CommentBlock& comment : doc.index.comments()) {
    ranges.push_back(
        json{{"startLine", comment.startLine}, {"endLine", comment.endLine}, {"kind", "comment"}});
  }
  return ranges;
}

}  // namespace vek::lsp
