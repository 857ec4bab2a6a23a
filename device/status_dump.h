// Status dumps (module VekLproc) and run statistics (module VekLdraw).
#pragma once

#include <cstdint>
#include <cstdio>

namespace vek {

struct Context;

/// Opens the dump file (new for the first dump of a run, appended later),
/// writes the interpreter part and returns it open; null when it cannot be
/// opened (reported). The caller finishes and closes it.
std::FILE* DumpFileStart(Context& c);
/// Closes a dump file from DumpFileStart; a failed write or close is
/// reported with the system's reason.
void DumpFileFinish(Context& c, std::FILE* file);
void DumpEnvironmentStatus(Context& c, std::FILE* file, int unit);
void DumpDiagramStatus(Context& c, std::FILE* file);
/// The run statistics through ShowTextLine.
void ShowStatistics(Context& c);
void ShowInSet(Context& c, const int16_t* table, int16_t value, const char* message);

}  // namespace vek
