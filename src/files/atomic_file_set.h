// Atomic file set: files that replace their targets as one, such as a figure
// and the images it includes. Used by the figure saves.
// Guarantees: the old targets are kept aside until the last file is in place;
// a failure puts every old target back and removes every new file (a device or
// FIFO written in place is left as it is: what went into it cannot be taken back).
#pragma once

#include <vector>

#include "files/atomic_file.h"

namespace tarvek::files {

// Commits `files` in their order, the last one completing the set (so a
// file that names the others goes last). Throws the FileError of the file
// that failed; the files not yet committed then remove their temporary files
// as they go.
void commit_together(std::vector<AtomicFile>& files);

}  // namespace tarvek::files
