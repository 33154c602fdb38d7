// Manifest shard: the share of a manifest's rows that one of N processes runs (--shard K/N), so a
// large manifest spreads over the machines of a cluster. Used by the manifest run and the options.
// Guarantees: the N shards of a manifest hold each row exactly once, and each shard's summary keeps
// the rows' own numbers, so that merging the summaries gives the unsharded one.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "batch/manifest.h"

namespace tarvek::batch {

inline constexpr int max_shards = 1'000'000;

// "K/N" with whole numbers 1 <= K <= N <= max_shards, each read as
// the other counts of the command line are; nothing else.
std::optional<Shard> parse_shard(const std::string& text);

// The rows whose index among the data rows (0 for the first) is K - 1 modulo N.
std::vector<ManifestRow> rows_of_shard(std::vector<ManifestRow> rows, const Shard& shard);

// The summary's path when --summary is not given: summary.csv in the out
// folder, or summary-K-of-N.csv for a shard, so shards sharing a folder
// never replace each other's summary.
std::filesystem::path default_summary_path(const std::filesystem::path& out_dir, const std::optional<Shard>& shard);

}  // namespace tarvek::batch
