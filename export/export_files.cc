#include "export/export_files.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "support/temporary_paths.h"

namespace vek {

namespace {

std::string LowerExtension(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  const size_t slash = name.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string extension = name.substr(dot);
  for (char& ch : extension) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return extension;
}

/// The private folder beside the output in which the pieces are written,
/// as 1, 2, ... (the same file system, so that each is renamed into place);
/// registered with its members, so that a signal takes it away with the
/// run, however many files the export has.
class PieceFolder {
 public:
  bool Make(const std::string& output) {
    path_ = output + ".tmpXXXXXX";
    // No signal may come between making the folder and registering it.
    SignalsHeld held;
    if (mkdtemp(path_.data()) == nullptr) {
      path_.clear();
      return false;
    }
    registration_.RegisterNumberedFolder(path_.c_str());
    return true;
  }
  ~PieceFolder() { Remove(); }
  PieceFolder() = default;
  PieceFolder(const PieceFolder&) = delete;
  PieceFolder& operator=(const PieceFolder&) = delete;

  /// The name of member `number`, registered before the file exists.
  std::string Member(int number) {
    created_ = std::max(created_, number);
    registration_.SetNumberedMembers(created_);
    return path_ + "/" + std::to_string(number);
  }

  /// Removes what is left of the folder (nothing once all are renamed).
  void Remove() {
    if (path_.empty()) return;
    for (int number = 1; number <= created_; ++number) {
      std::remove((path_ + "/" + std::to_string(number)).c_str());
    }
    rmdir(path_.c_str());
    registration_.Unregister();
    path_.clear();
  }

 private:
  std::string path_;
  int created_ = 0;
  RegisteredPath registration_;
};

}  // namespace

namespace {

/// The formats the converter writes: the extension that asks for each and
/// its name in messages.
struct FormatRow {
  ExportFormat format;
  const char* extension;
  const char* name;
};
constexpr FormatRow kFormats[] = {
    {ExportFormat::kPostScript, ".ps", "PostScript"},
    {ExportFormat::kPdf, ".pdf", "PDF"},
    {ExportFormat::kSvg, ".svg", "SVG"},
    {ExportFormat::kPng, ".png", "PNG"},
};

}  // namespace

std::optional<ExportFormat> FormatOfName(const std::string& name) {
  const std::string extension = LowerExtension(name);
  for (const FormatRow& row : kFormats) {
    if (extension == row.extension) return row.format;
  }
  return std::nullopt;
}

const char* FormatName(ExportFormat format) {
  for (const FormatRow& row : kFormats) {
    if (row.format == format) return row.name;
  }
  return "PostScript";
}

const std::string& KnownFormats() {
  // ".ps, .pdf, .svg and .png"
  static const std::string known = [] {
    std::string list;
    const size_t n = std::size(kFormats);
    for (size_t i = 0; i < n; ++i) {
      if (i > 0) list += i + 1 == n ? " and " : ", ";
      list += kFormats[i].extension;
    }
    return list;
  }();
  return known;
}

std::string NumberedName(const std::string& name, int number, int count) {
  for (size_t i = name.find('%'); i != std::string::npos; i = name.find('%', i + 1)) {
    size_t end = i + 1;
    while (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end]))) ++end;
    if (end >= name.size() || name[end] != 'd' || end - i > 4) continue;
    const std::string spec = name.substr(i + 1, end - i - 1);
    const int width = spec.empty() ? 0 : std::stoi(spec);
    std::string digits = std::to_string(number);
    const char pad = !spec.empty() && spec[0] == '0' ? '0' : ' ';
    if (static_cast<int>(digits.size()) < width) {
      digits.insert(0, static_cast<size_t>(width) - digits.size(), pad);
    }
    return name.substr(0, i) + digits + name.substr(end + 1);
  }
  if (count == 1) return name;
  const std::string extension = LowerExtension(name);
  const std::string stem = name.substr(0, name.size() - extension.size());
  return stem + "-" + std::to_string(number) + name.substr(stem.size());
}

struct ExportFiles::Folder {
  PieceFolder pieces;
  bool made = false;
  bool failed = false;
};

ExportFiles::ExportFiles(const ExportOptions& options)
    : options_(options), folder_(std::make_unique<Folder>()) {}

ExportFiles::~ExportFiles() = default;

std::string ExportFiles::NextPiece() {
  if (!folder_->made && !folder_->failed) {
    folder_->made = folder_->pieces.Make(options_.output);
    folder_->failed = !folder_->made;
  }
  if (!folder_->made) return "";
  return folder_->pieces.Member(++count_);
}

std::string ExportFiles::FinalName(int number, int total) const {
  return NumberedName(options_.output, number, total);
}

bool ExportFiles::Commit(std::vector<std::string>& written, std::string& failedName) {
  written.clear();
  auto fail = [&](const std::string& name) {
    folder_->pieces.Remove();
    failedName = name;
    written.clear();
    return false;
  };
  if (count_ == 0) return fail(options_.output);
  // The pieces were made with the permissions a new file has; the folder
  // kept them private until now.
  for (int number = 1; number <= count_; ++number) {
    const std::string name = FinalName(number, count_);
    if (std::rename(folder_->pieces.Member(number).c_str(), name.c_str()) != 0) return fail(name);
    written.push_back(name);
  }
  folder_->pieces.Remove();
  return true;
}

}  // namespace vek
