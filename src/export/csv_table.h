// CSV form of a result table: header of column names, one line per row, no index column.
// Used by the table saves and the zip archive of the window and by the command-line program.
// Guarantees: UTF-8 without byte-order mark; every double reads back as the same double.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "engine/result_table.h"

namespace tarvek::exporting {

// CR LF on Windows, LF on Linux and macOS; chosen by the caller.
enum class LineEnd { lf, crlf };

// The whole CSV text of `table`. Whole-number columns are written as
// integers; doubles in the shortest form that reads back as the same double
// (engine::shortest_text: "0.5", "1.0", "1e-05", "1e+16", "-0.0"), except
// that not-a-number is an empty field and the infinities are "inf" and
// "-inf", the spellings common CSV readers take for missing and infinite.
// Throws std::invalid_argument when the columns differ in length.
std::string csv_text(const engine::ResultTable& table, LineEnd line_end);

// Hands the same text to `sink` in pieces of up to a mebibyte, in order,
// without ever holding it whole.
void write_csv_pieces(const engine::ResultTable& table, LineEnd line_end,
                      const std::function<void(std::string_view piece)>& sink);

// Writes the same text to `path` atomically (files::AtomicFile), replacing an
// earlier file of that name only when complete. Throws files::FileError.
void write_csv_file(const engine::ResultTable& table, const std::filesystem::path& path,
                    LineEnd line_end);

}  // namespace tarvek::exporting
