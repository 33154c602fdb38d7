/*
 * Sizes tables and finds their columns by name and type; both typed accessors share one linear
 * search that returns a reference into the table, valid only while that column lives unchanged.
 */
#include "engine/result_table.h"

#include <stdexcept>
#include <utility>

namespace tarvek::engine {

std::size_t ResultColumn::size() const {
  return std::visit([](const auto& v) { return v.size(); }, values);
}

// The first column stands for all; the empty check keeps front() off an empty vector.
std::size_t ResultTable::rows() const { return columns.empty() ? 0 : columns.front().size(); }

ResultColumn doubles_column(std::string name, std::vector<double> values) { return {std::move(name), std::move(values)}; }

namespace {

template <typename T>
const std::vector<T>& find_column(const ResultTable& t, std::string_view column_name) {
  for (const auto& c : t.columns)
    if (c.name == column_name) {
      if (const auto* v = std::get_if<std::vector<T>>(&c.values)) return *v;
      // The first name match decides: holding the other type, it ends the search in the same throw
      // as a missing name.
      break;
    }
  throw std::out_of_range("table " + t.name + " has no column " + std::string(column_name) + " of that type");
}

}  // namespace

const std::vector<double>& ResultTable::doubles(std::string_view column_name) const {
  return find_column<double>(*this, column_name);
}

const std::vector<std::int64_t>& ResultTable::whole_numbers(std::string_view column_name) const {
  return find_column<std::int64_t>(*this, column_name);
}

}  // namespace tarvek::engine
