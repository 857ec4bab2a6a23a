// Finds and loads the export module (see export/export_module.h).
#include <dlfcn.h>

#include <vector>

#include "export/export_module.h"
#include "support/installation.h"

#ifndef VEK_MODULE_RELATIVE_DIR
#error "VEK_MODULE_RELATIVE_DIR must name the module folder relative to the programs"
#endif

namespace vek {

MakeExportPainterEntry LoadExportModule(std::string& error) {
  const std::string directory = ExecutableDirectory();
  if (directory.empty()) {
    error = "the folder of the program is unknown";
    return nullptr;
  }
  // The build keeps the module beside the program, an installation in its
  // lib folder.
  const std::vector<std::string> places = {
      directory + kExportModuleName,
      directory + VEK_MODULE_RELATIVE_DIR + "/" + kExportModuleName};
  error.clear();
  for (const std::string& place : places) {
    // The module stays loaded for the rest of the run.
    void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      const char* why = dlerror();
      error += (error.empty() ? "" : "; ") + std::string(why != nullptr ? why : place.c_str());
      continue;
    }
    void* entry = dlsym(module, "VekMakeExportPainter");
    if (entry != nullptr) return reinterpret_cast<MakeExportPainterEntry>(entry);
    error += (error.empty() ? "" : "; ") + place + ": no export entry";
  }
  return nullptr;
}

}  // namespace vek
