// A data file of a million ROC points, as a classifier's scores give them:
// the empirical ROC curve of 500,000 positive and 500,000 negative scores
// drawn from two normal distributions one standard deviation apart, one
// point per score from the highest down, or the same points in no order at
// all. Used by the benchmarks of large data files (window, tarvek-batch,
// figures).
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

namespace detail {

// The points of the curve, from the lowest corner up.
inline std::vector<std::pair<double, double>> million_points() {
  constexpr int each = 500'000;
  std::mt19937_64 bits(20240531);
  std::normal_distribution<double> normal;
  std::vector<std::pair<double, bool>> scores;  // score, positive
  scores.reserve(2 * each);
  for (int i = 0; i < each; ++i) scores.emplace_back(normal(bits) + 1.0, true);
  for (int i = 0; i < each; ++i) scores.emplace_back(normal(bits), false);
  std::sort(scores.begin(), scores.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::pair<double, double>> points;
  points.reserve(scores.size());
  int tp = 0, fp = 0;
  for (const auto& [score, positive] : scores) {
    (positive ? tp : fp) += 1;
    points.emplace_back(fp / static_cast<double>(each), tp / static_cast<double>(each));
  }
  return points;
}

struct PointFile {
  std::filesystem::path path;
  // `order`: 0 in the order of x, else the seed of a shuffle; `format` prints a point.
  PointFile(const char* name, unsigned order, const char* format = "%.6f,%.6f\n")
      : path(std::filesystem::temp_directory_path() /
             ("tarvek-bench-" + std::string(name) + "-" + std::to_string(::getpid()) + ".csv")) {
    std::vector<std::pair<double, double>> points = million_points();
    if (order != 0) std::shuffle(points.begin(), points.end(), std::mt19937_64(order));
    std::FILE* out = std::fopen(path.c_str(), "w");
    for (const auto& [x, y] : points) std::fprintf(out, format, x, y);
    std::fclose(out);
  }
  ~PointFile() { std::filesystem::remove(path); }
  PointFile(const PointFile&) = delete;
  PointFile& operator=(const PointFile&) = delete;
};

}  // namespace detail

// The curve's points in the order of their x.
inline const std::string& million_point_file() {
  static const detail::PointFile file("million", 0);
  static const std::string name = file.path.string();
  return name;
}

// The same points in no order: drawn in file order, a scribble of long chords.
inline const std::string& million_point_file_unordered() {
  static const detail::PointFile file("million-unordered", 7);
  static const std::string name = file.path.string();
  return name;
}

// Other files of the same curve, so that a press with each in turn reads
// and draws a file not seen before: in order (a seventh decimal), and in
// another order.
inline const std::string& million_point_file_other() {
  static const detail::PointFile file("million-other", 0, "%.7f,%.7f\n");
  static const std::string name = file.path.string();
  return name;
}

inline const std::string& million_point_file_unordered_other() {
  static const detail::PointFile file("million-unordered-other", 8);
  static const std::string name = file.path.string();
  return name;
}

}  // namespace tarvek::bench
