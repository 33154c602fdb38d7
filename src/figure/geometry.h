// Geometry: points, rectangles, value ranges and paths in device pixels.
// Used by the layout, the drawing code and every renderer backend.
// Guarantees: device space has its origin at the top-left, y growing downward.
#pragma once

#include <vector>

namespace tarvek::figure {

struct Point {
  double x = 0.0;
  double y = 0.0;
};

struct Rect {
  double x = 0.0;  // left
  double y = 0.0;  // top
  double w = 0.0;
  double h = 0.0;

  double right() const { return x + w; }
  double bottom() const { return y + h; }
  bool contains(const Rect& other, double slack = 0.0) const {
    return other.x >= x - slack && other.y >= y - slack && other.right() <= right() + slack &&
           other.bottom() <= bottom() + slack;
  }
};

// A closed interval of data values; lo > hi gives a reversed axis.
struct Range {
  double lo = 0.0;
  double hi = 1.0;
  double span() const { return hi - lo; }
  friend bool operator==(const Range&, const Range&) = default;
};

// A path of straight segments and whole circles; backends draw circles natively.
class Path {
 public:
  enum class Op { move, line, close, circle };
  struct Element {
    Op op;
    Point p;          // target point, or the circle's centre
    double r = 0.0;   // circle radius
  };

  void move_to(Point p) { elements_.push_back({Op::move, p}); }
  void line_to(Point p) { elements_.push_back({Op::line, p}); }
  void close() { elements_.push_back({Op::close, {}}); }
  void add_rect(const Rect& r) {
    move_to({r.x, r.y});
    line_to({r.right(), r.y});
    line_to({r.right(), r.bottom()});
    line_to({r.x, r.bottom()});
    close();
  }
  void add_circle(Point centre, double radius) { elements_.push_back({Op::circle, centre, radius}); }

  void reserve(std::size_t elements) { elements_.reserve(elements); }
  bool empty() const { return elements_.empty(); }
  const std::vector<Element>& elements() const { return elements_; }

 private:
  std::vector<Element> elements_;
};

}  // namespace tarvek::figure
