/*
 * Keeps the zoom history as a list of views and a position: push cuts off what lies ahead and
 * appends, while back and forward only move the position and report whether they could.
 */
#include "plots/view_stack.h"

namespace tarvek::plots {
namespace {

bool same(const figure::ViewLimits& a, const figure::ViewLimits& b) {
  return a.x.lo == b.x.lo && a.x.hi == b.x.hi && a.y.lo == b.y.lo && a.y.hi == b.y.hi;
}

}  // namespace

ViewStack::ViewStack(const figure::ViewLimits& home) : views_{home} {}

void ViewStack::push(const figure::ViewLimits& view) {
  // Repeating the current view adds no step and keeps the views ahead reachable.
  if (same(view, current())) return;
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

}  // namespace tarvek::plots
