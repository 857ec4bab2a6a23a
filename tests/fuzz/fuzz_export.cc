// libFuzzer target: the export, in process, in every format. The input's
// first byte chooses the run, the rest is the description:
//   bits 0-1  format: PostScript, PDF, SVG, PNG
//   bit 2     -split (one file a diagram; PDF, SVG and PNG only)
//   bit 3     -A5
//   bit 4     -color=1
// Every file the export writes is read back by a real reader: each SVG is
// parsed as XML by libxml2, each PDF opened by poppler and each of its
// pages looked at, each PNG read by cairo. A file that does not read
// aborts the run, which libFuzzer reports as a crash.
#include <cairo.h>
#include <libxml/parser.h>
#include <poppler-document.h>
#include <poppler-page.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "export/conversion.h"
#include "export/export_files.h"
#include "export/exporter.h"
#include "postscript/converter.h"
#include "tests/fuzz/fuzz_folder.h"

namespace {

/// A PNG resolution that keeps each input quick.
constexpr double kFuzzDpi = 12;

void Check(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz_export: %s\n", what.c_str());
  std::abort();
}

void CheckSvg(const std::string& name) {
  // No network, no entities from outside: only the file's own bytes.
  xmlDocPtr document = xmlReadFile(name.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR |
                                                              XML_PARSE_NOWARNING);
  Check(document != nullptr, name + " is no well-formed XML");
  xmlFreeDoc(document);
}

void CheckPdf(const std::string& name) {
  std::unique_ptr<poppler::document> document(poppler::document::load_from_file(name));
  Check(document != nullptr && !document->is_locked(), name + " does not open in poppler");
  const int pages = document->pages();
  Check(pages > 0, name + " has no page");
  for (int i = 0; i < pages; ++i) {
    std::unique_ptr<poppler::page> page(document->create_page(i));
    Check(page != nullptr, name + ": a page does not open");
    Check(page->page_rect().width() > 0, name + ": a page has no width");
  }
}

void CheckPng(const std::string& name) {
  cairo_surface_t* picture = cairo_image_surface_create_from_png(name.c_str());
  const bool ok = cairo_surface_status(picture) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(picture);
  Check(ok, name + " does not read as PNG");
}

void CheckPostScript(const std::string& name) {
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) return;  // a rejected header writes no document
  char start[16] = {};
  const size_t read = std::fread(start, 1, 14, file);
  std::fclose(file);
  Check(read == 14 && std::string(start, 14) == "%!PS-Adobe-1.0", name + " is no document");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const vek::fuzz::PrivateFolder folder;
  static std::FILE* const console = std::fopen("/dev/null", "w");
  if (size == 0) return 0;
  folder.Clear();
  const uint8_t choice = data[0];
  folder.Write("f.vek", data + 1, size - 1);
  const vek::ExportFormat formats[] = {vek::ExportFormat::kPostScript, vek::ExportFormat::kPdf,
                                       vek::ExportFormat::kSvg, vek::ExportFormat::kPng};
  const vek::ExportFormat format = formats[choice & 3];
  const char* extensions[] = {"ps", "pdf", "svg", "png"};
  const bool split = (choice & 4) != 0 && format != vek::ExportFormat::kPostScript;
  std::vector<const char*> argv = {"vektops"};
  if ((choice & 8) != 0) argv.push_back("-A5");
  if ((choice & 16) != 0) argv.push_back("-color=1");
  argv.push_back("f.vek");
  const int argc = static_cast<int>(argv.size());
  argv.push_back(nullptr);
  const std::string output = std::string("out.") + extensions[choice & 3];

  folder.InFolder([&] {
    if (format == vek::ExportFormat::kPostScript) {
      vek::RunVekToPs(argc, argv.data(), console, console, output);
      CheckPostScript(output);
      return 0;
    }
    vek::ExportOptions options;
    options.output = output;
    options.format = format;
    options.split = split;
    options.dpi = kFuzzDpi;
    vek::ExportFiles files(options);
    std::unique_ptr<vek::ExportPainter> painter = vek::MakeExportPainter(options, files);
    Check(painter != nullptr, "no painter for " + output);
    vek::Conversion run;
    run.c.io.out = console;
    run.c.io.err = console;
    const int status = vek::RunConversion(run, *painter, argc, argv.data());
    if (status != 0 || painter->FailedPiece() != 0) return 0;
    std::vector<std::string> written;
    std::string failed;
    int error = 0;
    if (!files.Commit(written, failed, error)) return 0;
    for (const std::string& name : written) {
      if (format == vek::ExportFormat::kSvg) CheckSvg(name);
      if (format == vek::ExportFormat::kPdf) CheckPdf(name);
      if (format == vek::ExportFormat::kPng) CheckPng(name);
    }
    return 0;
  });
  return 0;
}
