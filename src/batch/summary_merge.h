// Summary merge: the summaries of a manifest's shards joined into the one an unsharded run writes
// (--merge-summaries a.csv b.csv ... --out all.csv). Used by batch_main. Guarantees: each row's
// text is copied byte for byte, in the order of the rows' numbers; summaries that do not fit
// together (another header, a row twice, a row missing) write nothing.
#pragma once

#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarvek::batch {

class MergeError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct SummaryText {
  std::string source;  // names the summary in messages
  std::string text;
};

// The merged text: the shared header, then every row ordered by its number
// (the first cell). Throws MergeError when a summary is empty or cut off,
// its header differs from the first one's, a row does not start with its
// number or end with the manifest's count of rows, the counts differ, a
// number appears twice or lies beyond the count, or numbers from 1 to the
// count are missing (a shard not given, a summary cut after a whole row).
// Summaries that hold no row at all leave the count unknown.
std::string merged_summary(const std::vector<SummaryText>& summaries);

// Reads `inputs`, writes the merged summary to `out` atomically and reports
// on `err`; returns the exit status: 0, 1 when `out` cannot be written, 2
// when an input cannot be read, `out` is one of them, or the summaries do
// not fit together.
int merge_summary_files(const std::vector<std::filesystem::path>& inputs, const std::filesystem::path& out,
                        std::ostream& err);

}  // namespace tarvek::batch
