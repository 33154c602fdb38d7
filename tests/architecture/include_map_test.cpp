// The map and the territory: every folder under src/ uses exactly the folders
// that docs/architecture.md's folder table names for it, as its #include
// lines say, so the table cannot drift from the code unnoticed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tarvek {
namespace {

namespace fs = std::filesystem;
using Uses = std::map<std::string, std::set<std::string>>;  // folder under src/ -> folders it uses

const fs::path source_dir = TARVEK_SOURCE_DIR;

// The window's folders are included by their own name ("app/app.h"), the
// others' the same way ("engine/limits.h").
const std::set<std::string> window_folders = {"tk", "app", "plots", "inputs", "commands", "shell"};

std::string folder_named(const std::string& name) { return window_folders.contains(name) ? "gui/" + name : name; }

std::string trim(const std::string& s) {
  const auto from = s.find_first_not_of(" \t`");
  if (from == std::string::npos) return "";
  return s.substr(from, s.find_last_not_of(" \t`") - from + 1);
}

// Every folder under src/ that holds code, with the folders its files
// include (not itself); a quoted include without a folder is its own.
Uses uses_in_code() {
  Uses out;
  const std::regex include(R"(^\s*#\s*include\s*"([^"/]+)/([^"/]+)?)");
  for (const auto& e : fs::recursive_directory_iterator(source_dir / "src")) {
    const std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    const std::string folder = fs::relative(e.path().parent_path(), source_dir / "src").generic_string();
    std::set<std::string>& used = out[folder];
    std::ifstream in(e.path());
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
      if (!std::regex_search(line, m, include)) continue;
      const std::string first = m[1];
      const std::string target = first == "gui" ? "gui/" + std::string(m[2]) : folder_named(first);
      if (target != folder) used.insert(target);
    }
  }
  return out;
}

// The table under "## Folders": each row `src/...` and the folders before
// the ';' of its Uses cell ("—" for none; libraries follow the ';').
Uses uses_in_table(std::string& problems) {
  std::ifstream in(source_dir / "docs/architecture.md");
  Uses out;
  std::string line;
  bool in_section = false;
  while (std::getline(in, line)) {
    if (line.starts_with("## ")) in_section = line == "## Folders";
    if (!in_section || !line.starts_with("| `src/")) continue;
    std::vector<std::string> cells;
    std::stringstream row(line.substr(1));
    for (std::string cell; std::getline(row, cell, '|');) cells.push_back(cell);
    if (cells.size() < 3) {
      problems += "a row with fewer than three cells: " + line + "\n";
      continue;
    }
    const std::string folder = trim(cells[0]).substr(4);  // without "src/"
    std::set<std::string>& used = out[folder];
    const std::string names = cells[2].substr(0, cells[2].find(';'));
    std::stringstream list(names);
    for (std::string name; std::getline(list, name, ',');) {
      name = trim(name);
      if (name.empty() || name == "—") continue;
      if (!window_folders.contains(name) && !fs::is_directory(source_dir / "src" / name)) {
        problems += "the row of src/" + folder + " names \"" + name + "\", which is no folder of src/\n";
        continue;
      }
      used.insert(folder_named(name));
    }
  }
  return out;
}

std::string listed(const std::set<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

TEST(IncludeMap, EachFolderUsesWhatTheTableSays) {
  std::string problems;
  const Uses table = uses_in_table(problems);
  const Uses code = uses_in_code();
  ASSERT_GT(code.size(), 5u) << "no source found under " << source_dir;
  for (const auto& [folder, used] : code) {
    const auto row = table.find(folder);
    if (row == table.end()) {
      problems += "src/" + folder + " has no row in the folder table\n";
      continue;
    }
    std::set<std::string> unnamed, unused;
    for (const std::string& u : used)
      if (!row->second.contains(u)) unnamed.insert(u);
    for (const std::string& u : row->second)
      if (!used.contains(u)) unused.insert(u);
    if (!unnamed.empty()) problems += "src/" + folder + " includes from " + listed(unnamed) + ", not in its row\n";
    if (!unused.empty()) problems += "src/" + folder + "'s row names " + listed(unused) + ", which it never includes\n";
  }
  for (const auto& [folder, used] : table)
    if (!code.contains(folder)) problems += "the table's src/" + folder + " holds no code\n";
  EXPECT_EQ(problems, "") << "docs/architecture.md's folder table and the #include lines under src/ differ";
}

}  // namespace
}  // namespace tarvek
