// View stack: the zoom history of one figure, walked by the toolbar's Home, Back and Forward.
// Used by the figure view; needs no Tk.
// Guarantees: there is always a current view; a new view drops the views ahead of the current one.
#pragma once

#include <cstddef>
#include <vector>

#include "figure/layout.h"

namespace tarvek::analysis {

class ViewStack {
 public:
  // Starts at `home`, with nothing behind or ahead.
  explicit ViewStack(const figure::ViewLimits& home = {{0.0, 1.0}, {0.0, 1.0}});

  const figure::ViewLimits& current() const { return views_[position_]; }
  const figure::ViewLimits& home_view() const { return views_.front(); }

  // A new view (a zoom): drops the views ahead, then moves to it. A view equal
  // to the current one changes nothing, so Back never lands on a copy.
  void push(const figure::ViewLimits& view);
  // One step back or forward; false (and no change) at either end.
  bool back();
  bool forward();
  // Pushes the home view unless the current view is already equal to it; so
  // Back returns to the zoom Home left, and Home at home keeps what lies ahead.
  void home();

  bool can_back() const { return position_ > 0; }
  bool can_forward() const { return position_ + 1 < views_.size(); }
  bool at_home() const { return current() == home_view(); }

 private:
  std::vector<figure::ViewLimits> views_;
  std::size_t position_ = 0;
};

}  // namespace tarvek::analysis
