#include "export/export_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>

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

/// A temporary file beside its final name, reserved by creating it and
/// registered, so that a signal takes it away with the run.
struct TemporaryFile {
  std::string path;
  RegisteredPath registration;
};

// A temporary name beside `name`, reserved by creating the file; "" when it
// cannot be made. The name is registered before the file exists.
bool ReserveBeside(const std::string& name, TemporaryFile& file) {
  file.path = name + ".tmpXXXXXX";
  const int fd = mkstemp(file.path.data());
  if (fd < 0) return false;
  file.registration.RegisterFile(file.path.c_str());
  close(fd);
  return true;
}

}  // namespace

std::optional<ExportFormat> FormatOfName(const std::string& name) {
  const std::string extension = LowerExtension(name);
  if (extension == ".ps") return ExportFormat::kPostScript;
  if (extension == ".pdf") return ExportFormat::kPdf;
  if (extension == ".svg") return ExportFormat::kSvg;
  if (extension == ".png") return ExportFormat::kPng;
  return std::nullopt;
}

const char* KnownFormats() { return ".ps, .pdf, .svg and .png"; }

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

bool WriteExportFiles(ExportPainter& painter, const ExportOptions& options,
                      std::vector<std::string>& written, std::string& failedName) {
  const int files = painter.FileCount();
  if (files == 0) {
    failedName = options.output;
    return false;
  }
  std::vector<TemporaryFile> temporaries(static_cast<size_t>(files));
  auto fail = [&](const std::string& name) {
    for (TemporaryFile& temporary : temporaries) {
      if (!temporary.path.empty()) std::remove(temporary.path.c_str());
    }
    failedName = name;
    written.clear();
    return false;
  };
  for (int i = 0; i < files; ++i) {
    const std::string name = NumberedName(options.output, i + 1, files);
    TemporaryFile& temporary = temporaries[static_cast<size_t>(i)];
    if (!ReserveBeside(name, temporary)) {
      temporary.path.clear();
      return fail(name);
    }
    if (!painter.WriteFile(i, temporary.path)) return fail(name);
    written.push_back(name);
  }
  // The files were created private; they get the permissions a new file has.
  const mode_t mask = umask(0);
  umask(mask);
  for (size_t i = 0; i < written.size(); ++i) {
    chmod(temporaries[i].path.c_str(), 0666 & ~mask);
    if (std::rename(temporaries[i].path.c_str(), written[i].c_str()) != 0) return fail(written[i]);
    temporaries[i].path.clear();
  }
  return true;
}

}  // namespace vek
