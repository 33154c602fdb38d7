/*
 * Keeps the visited views in one vector with an index; stepping moves only the index.
 */
#include "analysis/view_stack.h"

namespace tarvek::analysis {
ViewStack::ViewStack(const figure::ViewLimits& home) : views_{home} {}

void ViewStack::push(const figure::ViewLimits& view) {
  if (view == current()) return;
  // Element 0 always survives this cut, so the reference home() passes from views_ stays valid.
  views_.resize(position_ + 1);
  views_.push_back(view);
  ++position_;
}

bool ViewStack::back() {
  if (!can_back()) return false;
  --position_;
  return true;
}

bool ViewStack::forward() {
  if (!can_forward()) return false;
  ++position_;
  return true;
}

void ViewStack::home() { push(home_view()); }

}  // namespace tarvek::analysis
