// Interim stand-ins for the Tk-free plot model (removed when it lands).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/analysis_tables.h"
#include "engine/k_ellipse.h"
#include "figure/figure.h"
#include "figure/layout.h"

namespace tarvek::plots {

// Zoom history as a list and a position in it. The list starts with the home view and no method
// removes that one, so current() and front() have an element to return, and pos_ stays below the
// size.
class ViewStack {
 public:
  explicit ViewStack(figure::ViewLimits home) : views_{home} {}
  const figure::ViewLimits& current() const { return views_[pos_]; }
  // Views ahead of the current one are dropped before the new one is added. With three views and
  // pos_ 1, resize leaves two, the new view lands at index 2 and pos_ becomes 2, so forward() then
  // returns false.
  void push(const figure::ViewLimits& v) {
    views_.resize(pos_ + 1);
    views_.push_back(v);
    ++pos_;
  }
  bool back() { return pos_ > 0 ? (--pos_, true) : false; }
  bool forward() { return pos_ + 1 < views_.size() ? (++pos_, true) : false; }
  // Home is added as a new step, so back() returns to the view just left. The argument refers into
  // views_ itself: resize keeps at least that first element, and push_back accepts an element of
  // its own vector.
  void home() { push(views_.front()); }
  bool can_back() const { return pos_ > 0; }
  bool can_forward() const { return pos_ + 1 < views_.size(); }
  // Compares limits, not positions, so a later view with exactly the home limits counts as home
  // too.
  bool at_home() const {
    const auto& a = current();
    const auto& h = views_.front();
    return a.x.lo == h.x.lo && a.x.hi == h.x.hi && a.y.lo == h.y.lo && a.y.hi == h.y.hi;
  }

 private:
  std::vector<figure::ViewLimits> views_;
  std::size_t pos_ = 0;
};

class ReadoutLattice {
 public:
  // Shares ownership of the results, so they live at least as long as the readout.
  ReadoutLattice(std::shared_ptr<const engine::RunResults> run, int n, std::int64_t p, std::int64_t q)
      : run_(std::move(run)), n_(n), p_(p), q_(q) {}
  // The sum follows y directly and counts a present run as 1: x 0.5, y 0.25, n 4, p 2, q 3 with a
  // run give "x=0.500000 y=0.25000010".
  std::string text(std::string_view, double x, double y) const {
    return "x=" + std::to_string(x) + " y=" + std::to_string(y) + std::to_string(n_ + p_ + q_ + (run_ ? 1 : 0));
  }

 private:
  std::shared_ptr<const engine::RunResults> run_;
  int n_;
  std::int64_t p_, q_;
};

// The pointers own nothing; `run` must be set and outlive the build, since interim_figure
// dereferences it.
struct RocFigureInputs {
  const engine::RunResults* run = nullptr;
  const engine::UserRocData* data = nullptr;
  std::int64_t p = 0, q = 0;
  int n = 0;
  double f1 = 0, h1 = 0;
  std::string title;
  std::string view_style;
};

// Needs in.n above 0, as it divides by it. With n 4 each axis gets the five positions 0, 0.25,
// 0.5, 0.75 and 1.
inline figure::Figure interim_figure(const RocFigureInputs& in, int which) {
  figure::Figure f;
  f.plot.x.limits = {0, 1};
  f.plot.y.limits = {0, 1};
  f.plot.x.major.positions = {0.25, 0.5, 0.75, 1};
  f.plot.y.major.positions = {0, 0.25, 0.5, 0.75, 1};
  f.plot.title.text = in.title;
  f.plot.x.label = which == 1 ? "x1" : "x2";
  figure::SquareField field;
  for (int i = 0; i <= in.n; ++i) {
    field.x.push_back(static_cast<double>(i) / in.n);
    field.y.push_back(static_cast<double>(i) / in.n);
  }
  field.values = in.run->out_field.doubles("z");
  field.side_pt = 356.5 / in.n;
  field.ramp = figure::ColorRamp({{0.0, figure::colors::white}, {0.5, figure::colors::black}});
  f.plot.artists.push_back(std::move(field));
  return f;
}

// The two figures differ only in their x label.
inline std::pair<figure::Figure, figure::Figure> build_roc_figures(const RocFigureInputs& in) {
  return {interim_figure(in, 1), interim_figure(in, 2)};
}

}  // namespace tarvek::plots
