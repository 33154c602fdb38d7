// A data file of a million ROC points, as a classifier's scores give them:
// the empirical ROC curve of 500,000 positive and 500,000 negative scores
// drawn from two normal distributions one standard deviation apart, one
// point per score from the highest down. Used by the benchmarks of large
// data files (window, tarvek-batch, figures).
// Guarantees: the same file whenever asked, written once per process into
// the temporary folder and removed at exit.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace tarvek::bench {

inline const std::string& million_point_file() {
  struct File {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("tarvek-bench-million-" + std::to_string(::getpid()) + ".csv");
    File() {
      constexpr int each = 500'000;
      std::mt19937_64 bits(20240531);
      std::normal_distribution<double> normal;
      std::vector<std::pair<double, bool>> scores;  // score, positive
      scores.reserve(2 * each);
      for (int i = 0; i < each; ++i) scores.emplace_back(normal(bits) + 1.0, true);
      for (int i = 0; i < each; ++i) scores.emplace_back(normal(bits), false);
      std::sort(scores.begin(), scores.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
      std::FILE* out = std::fopen(path.c_str(), "w");
      int tp = 0, fp = 0;
      for (const auto& [score, positive] : scores) {
        (positive ? tp : fp) += 1;
        std::fprintf(out, "%.6f,%.6f\n", fp / static_cast<double>(each), tp / static_cast<double>(each));
      }
      std::fclose(out);
    }
    ~File() { std::filesystem::remove(path); }
  };
  static const File file;
  static const std::string name = file.path.string();
  return name;
}

}  // namespace tarvek::bench
