// Same bits: equality of two spans of plain values bit for bit, what the
// figure memos take for the same input (so -0.0 differs from 0.0, and a NaN
// equals the same NaN). Used by the coverage and line points memos.
#pragma once

#include <cstring>
#include <span>

namespace tarvek::figure {

template <typename T>
bool same_bits(std::span<const T> a, std::span<const T> b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

}  // namespace tarvek::figure
