// PNG pages painted side by side: the export's painter hands each page (or,
// split, each diagram) to a worker thread once it is complete, and goes on
// converting while the workers paint and compress. A page waits for its
// worker as a list of its page calls with a copy of each diagram's drawing
// (page/page_recording.h: a bounded buffer, further records in a spill),
// and only a few pages wait at a time, so that memory stays bounded: one
// picture a worker, and the records of at most as many waiting pages as
// there are workers.
#pragma once

#include <memory>

#include "export/piece_writer.h"

namespace vek {

/// Worker threads a PNG export paints on: `asked` (-jobs=N) when positive,
/// else one for each core the process may run on.
int PngWorkerCount(int asked);

/// The writer of PNG pieces painted by `workers` threads (at least 2; with
/// one, the plain writer of export/cairo_files.cc paints in place). Its
/// End hands the piece on and returns at once; Finish waits for all.
std::unique_ptr<PieceWriter> MakeParallelPngWriter(const ExportOptions& options, int workers);

}  // namespace vek
