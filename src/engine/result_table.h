// ResultTable: a named table of numeric columns in a fixed order.
// Produced by calc_results; read by the figures and the CSV export.
// Guarantees: every column has the same number of rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarvek::engine {

struct ResultColumn {
  std::string name;
  std::variant<std::vector<double>, std::vector<std::int64_t>> values;

  std::size_t size() const;
};

struct ResultTable {
  std::string name;  // also the default file name
  std::vector<ResultColumn> columns;

  std::size_t rows() const;

  // The column called `column_name`, which must hold doubles (or whole
  // numbers); throws std::out_of_range when there is no such column.
  const std::vector<double>& doubles(std::string_view column_name) const;
  const std::vector<std::int64_t>& whole_numbers(std::string_view column_name) const;
};

// A column of doubles.
ResultColumn doubles_column(std::string name, std::vector<double> values);

}  // namespace tarvek::engine
