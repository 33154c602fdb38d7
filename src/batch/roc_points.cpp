/*
 * Turns two lists of scores into a ROC curve by sorting both from the highest down and walking
 * them together, one point per distinct score. The sort works on the bit patterns of the doubles,
 * so NaN is refused before it runs. Two running counts, divided by the list sizes, give the
 * coordinates; the curve therefore ends at (1, 1), while (0, 0) is not among its points. Writing
 * points as text is a separate step that needs only the two coordinate lists.
 */
#include "batch/roc_points.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "engine/number_text.h"

namespace tarvek::batch {

namespace {

// Sorts finite scores from the highest down by their bits: an LSD radix sort
// in digits of 11 bits, skipping a digit all scores share. A million scores
// take a fraction of what comparison sorting takes.
void sort_descending(std::vector<double>& v) {
  // Six passes cover the 64 bits, at shifts 0, 11 and so on up to 55; the last digit has only 9
  // bits left.
  constexpr int digit_bits = 11;
  constexpr std::size_t buckets = std::size_t{1} << digit_bits;
  std::vector<std::uint64_t> keys(v.size()), spare(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    const double d = v[i] == 0.0 ? 0.0 : v[i];  // -0.0 ranks with 0.0
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(d);
    // Ascending order of the unsigned key is ascending order of the double;
    // its complement sorts from the highest down.
    const std::uint64_t ascending = (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
    // For example, 1.0 (0x3FF0...) gets the key 0x400F... and -1.0 (0xBFF0...) the key 0xBFF0...,
    // so 1.0 sorts first.
    keys[i] = ~ascending;
  }
  for (int shift = 0; shift < 64; shift += digit_bits) {
    std::vector<std::size_t> count(buckets + 1, 0);
    // Counts are kept one slot up, so that the running sum leaves in count[d] the place where
    // digit d starts: digits 2, 0, 2 give starts 0 for digit 0 and 1 for digit 2.
    for (const std::uint64_t k : keys) ++count[((k >> shift) & (buckets - 1)) + 1];
    if (std::any_of(count.begin() + 1, count.end(), [&](std::size_t c) { return c == keys.size(); })) continue;
    for (std::size_t b = 1; b <= buckets; ++b) count[b] += count[b - 1];
    // Keys are taken in their present order, so equal digits keep the order of the earlier passes;
    // without that the lower digits' sorting would be lost.
    for (const std::uint64_t k : keys) spare[count[(k >> shift) & (buckets - 1)]++] = k;
    keys.swap(spare);
  }
  for (std::size_t i = 0; i < v.size(); ++i) {
    const std::uint64_t ascending = ~keys[i];
    // Undoes the mapping above: a set top bit now marks a score that was not negative.
    const std::uint64_t bits = (ascending >> 63) != 0 ? ascending & ~(std::uint64_t{1} << 63) : ~ascending;
    v[i] = std::bit_cast<double>(bits);
  }
}

}  // namespace

RocPoints roc_points(std::vector<double> events, std::vector<double> non_events) {
  if (events.empty() || non_events.empty())
    throw std::invalid_argument("ROC points need at least one case with the event and one without");
  auto is_nan = [](double v) { return std::isnan(v); };
  if (std::any_of(events.begin(), events.end(), is_nan) || std::any_of(non_events.begin(), non_events.end(), is_nan))
    throw std::invalid_argument("ROC points need scores that are numbers; NaN is none");
  sort_descending(events);
  sort_descending(non_events);
  const double p = static_cast<double>(events.size());
  const double q = static_cast<double>(non_events.size());

  RocPoints out;
  std::size_t hits = 0, false_alarms = 0;
  // Each round takes its threshold from the head of a list and so passes at least one case, which
  // is what ends the loop.
  while (hits < events.size() || false_alarms < non_events.size()) {
    // The next threshold: the highest score not yet passed.
    double threshold = hits < events.size() ? events[hits] : non_events[false_alarms];
    if (false_alarms < non_events.size()) threshold = std::max(threshold, non_events[false_alarms]);
    const std::size_t before = hits + false_alarms, hits_before = hits;
    while (hits < events.size() && events[hits] == threshold) ++hits;
    while (false_alarms < non_events.size() && non_events[false_alarms] == threshold) ++false_alarms;
    const std::size_t group = hits + false_alarms - before;
    const std::size_t group_events = hits - hits_before;
    // Events {0.9, 0.5} and non-events {0.5, 0.1} give the groups (1, 0), (1, 1), (0, 1) and the
    // points (0, 0.5), (0.5, 1), (1, 1), with one tied group of two cases.
    out.groups.push_back({static_cast<std::int64_t>(group_events), static_cast<std::int64_t>(group - group_events)});
    if (group > 1) {
      ++out.tied_groups;
      out.tied_cases += group;
    }
    out.x.push_back(static_cast<double>(false_alarms) / q);
    out.y.push_back(static_cast<double>(hits) / p);
  }
  return out;
}

std::string points_file_text(const std::vector<double>& x, const std::vector<double>& y) {
  if (x.size() != y.size()) throw std::invalid_argument("ROC points with unequal coordinate lists");
  std::string text = "false_alarm_rate,hit_rate\n";
  // An estimate to spare reallocations, not a limit: the text still grows if lines run longer.
  text.reserve(text.size() + x.size() * 40);
  char number[engine::shortest_text_capacity];
  for (std::size_t i = 0; i < x.size(); ++i) {
    text.append(number, engine::write_shortest_text(number, x[i]));
    text += ',';
    text.append(number, engine::write_shortest_text(number, y[i]));
    text += '\n';
  }
  return text;
}

}  // namespace tarvek::batch
