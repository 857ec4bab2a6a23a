// The language server vek-lsp (LSP 3.17) without its pipes: it takes one
// message body at a time and sends its answers and notifications through
// a callback, so that the program, the tests and the fuzz target drive the
// same code. Diagnostics come from the converter's own run on the unsaved
// text (lsp/analysis), a short quiet time after the last change.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "lsp/analysis.h"
#include "lsp/document_index.h"
#include "lsp/preview_link.h"

namespace vek::lsp {

class LanguageServer {
 public:
  using Clock = std::chrono::steady_clock;
  using Sender = std::function<void(const std::string& body)>;

  /// Answers go to `send`; an analysis starts `quiet` after the last change
  /// of its document.
  explicit LanguageServer(Sender send,
                          std::chrono::milliseconds quiet = std::chrono::milliseconds(30));

  /// Handles one message body. Malformed JSON and invalid requests are
  /// answered with JSON-RPC errors; nothing a client sends throws out.
  void Receive(const std::string& body);
  /// Handles the messages that arrived together: a request cancelled by a
  /// $/cancelRequest among them is answered as cancelled, not run.
  void ReceiveBatch(const std::vector<std::string>& bodies);
  /// A message whose frame could not be read: answered with a parse error.
  void BadFrame(const std::string& problem);

  /// When the next analysis is due; none when nothing waits.
  std::optional<Clock::time_point> NextDue() const;
  /// Runs the analyses due at `now` and publishes their diagnostics.
  void RunDue(Clock::time_point now);

  /// How the server reaches the page preview (tests give their own).
  void SetPreviewLink(PreviewLink link) { preview_ = std::move(link); }

  /// After the exit notification: the process's exit status (0 when a
  /// shutdown came first, 1 otherwise).
  bool Exited() const { return exited_; }
  int ExitStatus() const { return shutdown_ ? 0 : 1; }

 private:
  struct Document {
    std::string uri;
    std::string path;
    int version = 0;
    /// Made again from the text only when a request needs it, so that a
    /// change reaches its diagnostics without waiting for it.
    DocumentIndex index;
    bool indexStale = false;
    Analysis analysis;
    std::optional<Clock::time_point> due;
    /// The cursor's line as last reported (1-based; 0: none yet).
    long cursorLine = 0;
  };

  void Dispatch(const nlohmann::json& message);
  void Respond(const nlohmann::json& id, nlohmann::json result);
  void RespondError(const nlohmann::json& id, int code, const std::string& text);
  void Notify(const std::string& method, nlohmann::json params);

  nlohmann::json Initialize(const nlohmann::json& params);
  void DidOpen(const nlohmann::json& params);
  void DidChange(const nlohmann::json& params);
  void DidClose(const nlohmann::json& params);
  nlohmann::json Hover(const nlohmann::json& params);
  nlohmann::json Definition(const nlohmann::json& params);
  nlohmann::json References(const nlohmann::json& params);
  nlohmann::json Completion(const nlohmann::json& params);
  nlohmann::json DocumentSymbols(const nlohmann::json& params);
  nlohmann::json FoldingRanges(const nlohmann::json& params);
  /// The cursor of a document moved (vek/cursorLine, or the highlight
  /// request editors send as it moves): its line goes to the preview.
  void CursorMoved(const nlohmann::json& params);
  nlohmann::json ExecuteCommand(const nlohmann::json& params);

  /// The open document of a request's textDocument, with its index made
  /// when `indexed`; throws when it is not open.
  Document& DocumentOf(const nlohmann::json& params, bool indexed = true);
  /// A request's position as line and byte column in `doc`.
  void PositionOf(const Document& doc, const nlohmann::json& params, int& line, int& column) const;
  nlohmann::json RangeJson(const DocumentIndex& index, const TextRange& range) const;
  nlohmann::json RangeJson(const std::string& lineText, const TextRange& range) const;
  /// The document's index, made again when its text changed.
  const DocumentIndex& IndexOf(Document& doc);
  nlohmann::json Location(const std::string& uri, const DocumentIndex& index,
                          const TextRange& range) const;
  /// The file an include line reads, as the interpreter names it.
  std::string IncludedPath(const Document& doc, const IncludeLine& include) const;
  /// The index of a file: its open text or the disk's.
  DocumentIndex IndexOfFile(const std::string& path) const;
  void Analyze(Document& doc);
  void Publish(Document& doc);
  void ScheduleIncluders(const std::string& path, Clock::time_point when);

  Sender send_;
  std::chrono::milliseconds quiet_;
  bool initialized_ = false;
  bool shutdown_ = false;
  bool exited_ = false;
  bool utf8_ = false;
  std::set<std::string> cancelled_;
  std::map<std::string, Document> documents_;  // by uri
  std::map<std::string, std::string> texts_;   // by path: what the analyses read
  PreviewLink preview_;
  std::string lastCursorUri_;  ///< the open document whose cursor moved, or opened, last
};

/// The path of a file: URI; empty for another scheme.
std::string PathOfUri(const std::string& uri);
/// The file: URI of an absolute path.
std::string UriOfPath(const std::string& path);

}  // namespace vek::lsp
