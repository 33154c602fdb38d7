// UserRocData: the user's own ROC curve as read from a data file.
// Read by the input layer, integrated by the engine, drawn by the plots.
// Guarantees: equality treats a missing number as equal to a missing number.
#pragma once

#include <cmath>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace tarvek::engine {

struct UserRocData {
  enum class State { none, failed, points };

  State state = State::none;
  std::vector<double> x;  // first column, in file order
  std::vector<double> y;  // second column

  static UserRocData none() { return {}; }
  static UserRocData failed() { return {State::failed, {}, {}}; }
  static UserRocData points(std::vector<double> xs, std::vector<double> ys) {
    return {State::points, std::move(xs), std::move(ys)};
  }

  bool has_points() const { return state == State::points; }

  friend bool operator==(const UserRocData& a, const UserRocData& b) {
    if (&a == &b) return true;
    if (a.state != b.state) return false;
    if (a.state != State::points) return true;
    if (a.x.size() != b.x.size() || a.y.size() != b.y.size()) return false;
    auto same = [](double u, double v) { return (std::isnan(u) && std::isnan(v)) || u == v; };
    for (std::size_t i = 0; i < a.x.size(); ++i)
      if (!same(a.x[i], b.x[i])) return false;
    for (std::size_t i = 0; i < a.y.size(); ++i)
      if (!same(a.y[i], b.y[i])) return false;
    return true;
  }
};

// Loaded data are shared and never changed, so that the state's snapshot and
// a run hold the points of a large file without copying them.
using SharedUserRocData = std::shared_ptr<const UserRocData>;
inline SharedUserRocData share(UserRocData data) { return std::make_shared<const UserRocData>(std::move(data)); }

}  // namespace tarvek::engine
