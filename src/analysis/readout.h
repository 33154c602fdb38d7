// Coordinate readout: the text shown under the pointer, for the nearest lattice point of the drawn run.
// Used by the figure view's pointer handler; needs no Tk.
// Guarantees: the lattice keeps the N, P, Q and p-values of the run that drew the figures, so every
// pointer position reads a point inside that lattice; texts never depend on the C locale.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis_tables.h"
#include "figure/geometry.h"

namespace tarvek::analysis {

class ReadoutLattice {
 public:
  // Holds `results` (nothing is copied). Throws std::invalid_argument when
  // results is null, n is below 1, P or Q lies outside 1 ... engine::max_count,
  // or out_field has no z column of (n + 1)^2 rows.
  ReadoutLattice(std::shared_ptr<const engine::RunResults> results, int n, std::int64_t p, std::int64_t q);

  int n() const { return n_; }
  std::int64_t p() const { return p_; }
  std::int64_t q() const { return q_; }

  // The largest k in 0 ... N whose coordinate k/N is not above v + 0.5/N:
  // the nearest coordinate, the upper one exactly half-way. More than half a
  // step below 0 reads 0 (as does NaN); beyond 1 reads N.
  int index(double v) const;
  double coordinate(int k) const { return coordinates_[static_cast<std::size_t>(k)]; }
  // The run's p-value at lattice point (i, j), both in 0 ... N.
  double p_value(int i, int j) const;

 private:
  std::shared_ptr<const engine::RunResults> results_;
  const std::vector<double>* z_ = nullptr;
  std::vector<double> coordinates_;  // k/N, k = 0 ... N
  int n_ = 0;
  std::int64_t p_ = 0, q_ = 0;
};

// The readout for the pointer at `data` (data coordinates) in a view style:
//   "earth": "Hit Rate = %1.4f, False Alarm Rate=%1.4f, p-value=%1.6f, AUC = %1.6f"  (y, x, p, AUC)
//   "math":  "TP Rate = %1.4f, FP Rate =%1.4f, p-value=%1.6f, AUC = %1.6f"            (y, x, p, AUC)
//   other:   "Sensitivity = %1.4f, Specificity=%1.4f, p-value=%1.6f, AUC = %1.6f"     (y, 1 - x, p, AUC)
// x and y are the nearest lattice coordinates, the AUC that of the k-ellipse
// through them for the lattice's P and Q. A p-value that is not a number reads "nan".
std::string readout_text(const ReadoutLattice& lattice, std::string_view view_style, figure::Point data);

}  // namespace tarvek::analysis
