#include "export/export_files.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

namespace {

/// Where the name holds a number field ("%d", "%3d", "%03d") from `from`
/// on: its '%' and the index after its 'd'; npos where it holds none.
struct NumberField {
  size_t start = std::string::npos, end = std::string::npos;
  std::string width;  ///< the digits between '%' and 'd'
};

NumberField FindNumberField(const std::string& name, size_t from) {
  for (size_t i = name.find('%', from); i != std::string::npos; i = name.find('%', i + 1)) {
    size_t end = i + 1;
    while (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end]))) ++end;
    if (end < name.size() && name[end] == 'd') return {i, end + 1, name.substr(i + 1, end - i - 1)};
  }
  return {};
}

/// The widest number field: a page number wider than this is no name.
constexpr size_t kMaxFieldWidth = 9;
/// What the temporary name of a document or of a folder of pieces adds.
constexpr size_t kTemporarySuffix = std::char_traits<char>::length(".tmpXXXXXX");

}  // namespace

std::string OutputNameError(const std::string& name) {
  if (name.empty()) return "-o needs a file name";
  const NumberField field = FindNumberField(name, 0);
  if (field.start != std::string::npos) {
    if (FindNumberField(name, field.end).start != std::string::npos) {
      return "-o " + name + ": only one %d may number the files";
    }
    const size_t digits = field.width.find_first_not_of('0');
    if (digits != std::string::npos && field.width.size() - digits > 1) {
      return "-o " + name + ": a %d is at most " + std::to_string(kMaxFieldWidth) + " wide";
    }
  }
  const size_t slash = name.find_last_of('/');
  const size_t last = slash == std::string::npos ? name.size() : name.size() - slash - 1;
  if (last + kTemporarySuffix > NAME_MAX) {
    return "-o " + name + ": the name is too long (at most " +
           std::to_string(NAME_MAX - kTemporarySuffix) + " characters after the last /)";
  }
  return "";
}

std::string NumberedName(const std::string& name, int number, int count) {
  const NumberField field = FindNumberField(name, 0);
  if (field.start != std::string::npos) {
    // OutputNameError keeps the width to one digit; this only keeps it sane.
    size_t width = 0;
    for (char ch : field.width) width = std::min<size_t>(width * 10 + (ch - '0'), 255);
    std::string digits = std::to_string(number);
    const char pad = !field.width.empty() && field.width[0] == '0' ? '0' : ' ';
    if (digits.size() < width) digits.insert(0, width - digits.size(), pad);
    return name.substr(0, field.start) + digits + name.substr(field.end);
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

bool ExportFiles::Commit(std::vector<std::string>& written, std::string& failedName,
                         int& error) {
  written.clear();
  error = 0;
  auto fail = [&](const std::string& name, int reason) {
    folder_->pieces.Remove();
    failedName = name;
    error = reason;
    written.clear();
    return false;
  };
  if (count_ == 0) return fail(options_.output, 0);
  // What each final name holds now: kept as member count_ + number, a
  // second link to the same file, so that a failed rename further on can
  // put it back.
  struct Previous {
    bool existed = false;
    bool kept = false;
  };
  std::vector<Previous> previous(static_cast<size_t>(count_) + 1);
  for (int number = 1; number <= count_; ++number) {
    const std::string name = FinalName(number, count_);
    struct stat status;
    if (lstat(name.c_str(), &status) != 0) continue;
    previous[number].existed = true;
    // The pieces were made with the permissions a new file has; one that
    // replaces a file takes that file's bits (a read-only one stays so).
    if (S_ISREG(status.st_mode)) chmod(folder_->pieces.Member(number).c_str(), status.st_mode & 07777);
    previous[number].kept = link(name.c_str(), folder_->pieces.Member(count_ + number).c_str()) == 0;
  }
  for (int number = 1; number <= count_; ++number) {
    const std::string name = FinalName(number, count_);
    if (std::rename(folder_->pieces.Member(number).c_str(), name.c_str()) == 0) {
      written.push_back(name);
      continue;
    }
    const int reason = errno;
    for (int back = 1; back < number; ++back) {
      const std::string placed = FinalName(back, count_);
      if (previous[back].kept) {
        std::rename(folder_->pieces.Member(count_ + back).c_str(), placed.c_str());
      } else if (!previous[back].existed) {
        std::remove(placed.c_str());
      }
    }
    return fail(name, reason);
  }
  folder_->pieces.Remove();
  return true;
}

}  // namespace vek
