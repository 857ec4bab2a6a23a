// Program parameters and the file header (module VekLglbl): the command
// line's keywords and file name, the header check of a description file,
// and a new description file from the template.
#pragma once

#include <cstdint>

namespace vek {

struct Context;

/// Once per program, from its start-up: the module date, the device (which
/// initialises the interpreter state first) and the run-control defaults.
/// c.device must be set.
void InitializeVekLGlbl(Context& c, int argc, const char* const* argv);
/// Reads the keywords and the file name; the fatal stop without a name.
void ScanProgramParameters(Context& c, int argc, const char* const* argv);
/// Starts reading c.files.mainFile (its stream open) and checks its header; 1
/// when correct, else 0 after the messages.
int StartGlobalDataFileOk(Context& c);
int CheckFileLevel(Context& c, const char* value);
void CheckModelName(Context& c, const char* value);
int CheckModelDate(Context& c, char* value);
void AddAuthorName(Context& c, const char* value);
/// Writes the template to c.files.mainFile.name; false when it cannot be written.
bool CreateNewFile(Context& c);

}  // namespace vek
