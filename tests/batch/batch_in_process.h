// Batch in process: runs tarvek-batch's main with the given words and
// standard input, and keeps its exit status and what it printed; and reads
// a member of the JSON it printed.
// Used by the batch tests that need no real process.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "batch/batch_main.h"

namespace tarvek::batch {

struct BatchRun {
  int status = -1;
  std::string out, err;
};

inline BatchRun run_batch(std::vector<std::string> args, const std::string& input = "") {
  args.insert(args.begin(), "tarvek-batch");
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  std::istringstream in(input);
  std::ostringstream out, err;
  BatchRun r;
  r.status = batch_main(static_cast<int>(argv.size()), argv.data(), {in, out, err, false});
  r.out = out.str();
  r.err = err.str();
  return r;
}

// The text of a JSON member's value on its line: "0.5" for "  \"AUC\": 0.5,".
inline std::string json_value(const std::string& json, const std::string& key) {
  const std::string tag = "\"" + key + "\": ";
  const auto at = json.find(tag);
  if (at == std::string::npos) return "<missing>";
  const auto begin = at + tag.size();
  auto end = json.find('\n', begin);
  if (json[end - 1] == ',') --end;
  return json.substr(begin, end - begin);
}

}  // namespace tarvek::batch
