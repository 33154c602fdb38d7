// Manifest run: every row of a manifest as one analysis, on a small pool of
// threads, with one summary CSV and a line of counts. Used by batch_main.
// Guarantees: a row that fails never stops the others; the summary lists
// the rows in manifest order whatever order they finished in.
#pragma once

#include "batch/batch_main.h"
#include "batch/batch_options.h"

namespace tarvek::batch {

// Returns the highest exit status of any row, at least 1 when the summary
// cannot be written, and 2 when the manifest itself cannot be read.
int run_manifest(const BatchOptions& options, const BatchStreams& streams);

}  // namespace tarvek::batch
