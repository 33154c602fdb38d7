/*
 * Deals a manifest's rows out to N shards in turn and names each shard's summary, so K and N fix
 * both which rows run and where their results go.
 */
#include "batch/manifest_shard.h"

#include "batch/whole_number.h"

namespace tarvek::batch {

std::optional<Shard> parse_shard(const std::string& text) {
  const auto slash = text.find('/');
  if (slash == std::string::npos) return std::nullopt;
  const auto k = read_whole_number(std::string_view(text).substr(0, slash), 1, max_shards);
  const auto n = read_whole_number(std::string_view(text).substr(slash + 1), 1, max_shards);
  if (!k || !n || *k > *n) return std::nullopt;
  return Shard{*k, *n};
}

std::vector<ManifestRow> rows_of_shard(std::vector<ManifestRow> rows, const Shard& shard) {
  std::vector<ManifestRow> kept;
  // With K/N = 2/3 and 7 rows, i takes 1 and 4, which are rows 2 and 5; a K beyond the row count
  // keeps none.
  for (std::size_t i = static_cast<std::size_t>(shard.index - 1); i < rows.size();
       i += static_cast<std::size_t>(shard.count))
    kept.push_back(std::move(rows[i]));
  return kept;
}

std::filesystem::path default_summary_path(const std::filesystem::path& out_dir, const std::optional<Shard>& shard) {
  if (!shard) return out_dir / "summary.csv";
  return out_dir / ("summary-" + std::to_string(shard->index) + "-of-" + std::to_string(shard->count) + ".csv");
}

}  // namespace tarvek::batch
