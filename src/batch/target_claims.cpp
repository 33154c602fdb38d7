#include "batch/target_claims.h"

#include <map>
#include <memory>
#include <system_error>

#include "batch/batch_outputs.h"
#include "export/zip_archive.h"
#include "text/quoted.h"

namespace tarvek::batch {

namespace {

namespace fs = std::filesystem;

// The files --tables writes into a row's out folder.
const char* const table_files[] = {"out_field.csv", "out_CL.csv", "out_p.csv", "out_F1H1.csv", "out_k_F1H1.csv"};

// Like the kernel's limit on the links of one lookup.
constexpr int max_links = 40;

// weakly_canonical stops at a link whose target does not exist yet; the
// first row's folder may well create that target, so such links are
// followed by hand.
fs::path resolve(const fs::path& path, int& links) {
  std::error_code ec;
  fs::path abs = fs::absolute(path, ec);
  if (ec) abs = path;
  fs::path out = abs.root_path();
  for (const fs::path& part : abs.relative_path()) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      out = out.parent_path();
      continue;
    }
    fs::path next = out / part;
    if (links < max_links && fs::is_symlink(fs::symlink_status(next, ec))) {
      const fs::path target = fs::read_symlink(next, ec);
      if (!ec) {
        ++links;
        next = resolve(target.is_absolute() ? target : out / target, links);
      }
    }
    out = std::move(next);
  }
  return out;
}

// The archive a row writes, if it names one.
std::optional<fs::path> row_archive(const ManifestRow& r) {
  if (!r.output.zip) return std::nullopt;
  try {
    return resolved_file(exporting::zip_layout(zip_choice(*r.output.zip)).archive);
  } catch (const exporting::ZipError&) {
    return std::nullopt;  // no file name: the row's own save reports it
  }
}

bool writes_folder(const ManifestRow& r) { return r.output.tables || !r.output.figure_formats.empty(); }

}  // namespace

fs::path resolved_folder(const fs::path& folder) {
  int links = 0;
  return resolve(folder, links);
}

fs::path resolved_file(const fs::path& file) { return resolved_folder(file); }

void claim_analysis_inputs(Claims& claims, const AnalysisRequest& analysis, const std::string& of) {
  if (analysis.data && *analysis.data != "-") claims.emplace(resolved_file(*analysis.data), "the data file" + of);
  if (analysis.scores && *analysis.scores != "-")
    claims.emplace(resolved_file(*analysis.scores), "the scores file" + of);
}

Claims manifest_inputs(const std::vector<ManifestRow>& rows, const fs::path& manifest) {
  Claims claims{{resolved_file(manifest), "the manifest"}};
  // A row that cannot run reads nothing, but what it names is still the user's.
  for (const ManifestRow& r : rows) claim_analysis_inputs(claims, r.analysis, " of row " + std::to_string(r.row));
  return claims;
}

std::optional<std::string> files_conflict(const std::vector<std::pair<fs::path, std::string>>& files,
                                          const Claims& inputs) {
  Claims own;
  for (const auto& [file, what] : files) {
    const fs::path target = resolved_file(file);
    if (const auto input = inputs.find(target); input != inputs.end())
      return what + " " + text::quoted(file) + " would replace " + input->second + " " + text::quoted(input->first);
    const auto [it, fresh] = own.emplace(target, what);
    if (!fresh) return text::quoted(file) + " would be written twice, as " + it->second + " and as " + what;
  }
  return std::nullopt;
}

void claim_row_targets(std::vector<ManifestRow>& rows, const fs::path& manifest) {
  const auto inputs = std::make_shared<const Claims>(manifest_inputs(rows, manifest));
  std::map<fs::path, std::string> owners;
  for (ManifestRow& r : rows) {
    r.output.run_inputs = inputs;
    if (!r.error.empty()) continue;
    // Held by one row alone; the table files lie in its folder, so only the inputs are checked for them.
    std::vector<fs::path> held, files;
    const fs::path folder = writes_folder(r) ? resolved_folder(r.output.out_dir) : fs::path();
    if (writes_folder(r)) held.push_back(folder);
    if (const auto archive = row_archive(r)) held.push_back(*archive);
    if (r.output.points_file) held.push_back(resolved_file(*r.output.points_file));
    files = held;
    if (r.output.tables)
      for (const char* name : table_files) files.push_back(folder / name);
    for (const fs::path& t : files) {
      if (const auto input = inputs->find(t); input != inputs->end()) {
        r.error = "the row would write to " + text::quoted(t) + ", " + input->second + "; " +
                  (input->second == "the manifest" ? "give each row its own archive name" : "nothing of the row was run");
        break;
      }
    }
    if (!r.error.empty()) continue;
    for (const fs::path& t : held) {
      const auto [it, fresh] = owners.emplace(t, "row " + std::to_string(r.row));
      if (!fresh) {
        r.error = "the row would write to " + text::quoted(t) + " like " + it->second + "; give each row its own out folder";
        break;
      }
    }
  }
}

std::optional<std::string> summary_conflict(const fs::path& summary, const std::vector<ManifestRow>& rows,
                                            const fs::path& manifest, const std::vector<std::string>& written) {
  const fs::path target = resolved_file(summary);
  const std::string refusal = "the summary " + text::quoted(summary) + " would replace ";
  if (target == resolved_file(manifest)) return refusal + "the manifest";
  Claims inputs;
  for (const ManifestRow& r : rows) claim_analysis_inputs(inputs, r.analysis, " of row " + std::to_string(r.row));
  if (const auto input = inputs.find(target); input != inputs.end()) return refusal + input->second;
  for (const ManifestRow& r : rows) {
    if (!r.error.empty()) continue;
    std::vector<fs::path> files;
    if (r.output.tables) {
      const fs::path folder = resolved_folder(r.output.out_dir);
      for (const char* name : table_files) files.push_back(folder / name);
    }
    if (const auto archive = row_archive(r)) files.push_back(*archive);
    if (r.output.points_file) files.push_back(resolved_file(*r.output.points_file));
    for (const fs::path& f : files)
      if (f == target) return refusal + "a file of row " + std::to_string(r.row) + ", " + text::quoted(f);
  }
  // Resolving asks the file system about every folder above a file: only
  // the files of the summary's own name are worth it.
  for (const std::string& w : written)
    if (fs::path(w).filename() == target.filename() && resolved_file(w) == target)
      return refusal + "the file " + text::quoted(fs::path(w)) + " a row wrote";
  return std::nullopt;
}

}  // namespace tarvek::batch
