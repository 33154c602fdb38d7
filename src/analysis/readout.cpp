/*
 * Turns a data position in a figure into one line of text about the nearest lattice point of a
 * run. ReadoutLattice checks the results, N, P and Q once on construction and prepares the
 * coordinates k/N. For each position, readout_text snaps x and y to indices, looks up the p-value
 * and computes the AUC there.
 */
#include "analysis/readout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "engine/k_ellipse.h"
#include "engine/limits.h"

namespace tarvek::analysis {
namespace {

// printf's "%1.<precision>f" in the C locale, whatever LC_NUMERIC says:
// correctly rounded, a decimal point, "nan" for any not-a-number.
void append_fixed(std::string& out, double v, int precision) {
  // Handled apart because std::to_chars may write a sign or a suffix for a not-a-number.
  if (std::isnan(v)) {
    out += "nan";
    return;
  }
  char buf[400];  // the longest double in fixed notation has 309 integer digits
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, precision);
  out.append(buf, r.ptr);
}

}  // namespace

ReadoutLattice::ReadoutLattice(std::shared_ptr<const engine::RunResults> results, int n, std::int64_t p,
                               std::int64_t q)
    : results_(std::move(results)), n_(n), p_(p), q_(q) {
  if (!results_) throw std::invalid_argument("no run results to read");
  if (n_ < 1) throw std::invalid_argument("the lattice resolution N must be at least 1");
  if (p_ < 1 || q_ < 1 || p_ > engine::max_count || q_ > engine::max_count)
    throw std::invalid_argument("P and Q must lie between 1 and " + std::to_string(engine::max_count));
  try {
    // Points into the table that results_ keeps alive through shared ownership.
    z_ = &results_->out_field.doubles("z");
  } catch (const std::exception&) {
    throw std::invalid_argument("out_field has no number column z");
  }
  const std::size_t side = static_cast<std::size_t>(n_) + 1;
  // p_value indexes without a bounds check and relies on this size: N = 100 needs 101 * 101 =
  // 10201 rows.
  if (z_->size() != side * side)
    throw std::invalid_argument("out_field has " + std::to_string(z_->size()) +
                                " rows, not (N + 1)^2 for N = " + std::to_string(n_));
  coordinates_.reserve(side);
  for (int k = 0; k <= n_; ++k) coordinates_.push_back(static_cast<double>(k) / n_);
}

int ReadoutLattice::index(double v) const {
  // Half a step is added so that the last coordinate not above the limit is the nearest one. With
  // N = 100, 0.304 becomes 0.309 and gives index 30; a value past the upper end gives N.
  const double limit = v + 0.5 / n_;
  // Written as a negation so that NaN also gives index 0, like values below the lattice.
  if (!(limit >= coordinates_.front())) return 0;
  const auto above = std::upper_bound(coordinates_.begin(), coordinates_.end(), limit);
  return static_cast<int>(above - coordinates_.begin()) - 1;
}

double ReadoutLattice::p_value(int i, int j) const {
  // Rows run through j fastest: with N = 100, i = 30 and j = 72 read row 30 * 101 + 72 = 3102.
  return (*z_)[static_cast<std::size_t>(i) * (static_cast<std::size_t>(n_) + 1) + static_cast<std::size_t>(j)];
}

std::string readout_text(const ReadoutLattice& lattice, std::string_view view_style, figure::Point data) {
  const int i = lattice.index(data.x);
  const int j = lattice.index(data.y);
  const double x = lattice.coordinate(i);
  const double y = lattice.coordinate(j);
  const double auc = engine::calc_auc(x, y, lattice.p(), lattice.q());

  // Terms for "med" and any unrecognised style; only here is x shown as its complement.
  const char* y_term = "Sensitivity = ";
  const char* x_term = ", Specificity=";
  double x_shown = 1.0 - x;
  if (view_style == "earth") {
    y_term = "Hit Rate = ";
    x_term = ", False Alarm Rate=";
    x_shown = x;
  } else if (view_style == "math") {
    y_term = "TP Rate = ";
    x_term = ", FP Rate =";
    x_shown = x;
  }
  std::string text;
  text.reserve(96);
  text += y_term;
  append_fixed(text, y, 4);
  text += x_term;
  append_fixed(text, x_shown, 4);
  text += ", p-value=";
  append_fixed(text, lattice.p_value(i, j), 6);
  text += ", AUC = ";
  append_fixed(text, auc, 6);
  return text;
}

}  // namespace tarvek::analysis
