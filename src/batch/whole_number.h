// Whole numbers of tarvek-batch: the counts and sizes of its command line
// and of a manifest's cells, read by the rules of the window's entries. Used
// by the options and the manifest reader. Guarantees: decimal only ("010" is
// 10; "0x10", "0b1" and "0o7" are no numbers), white space around the
// number ignored, any notation of a whole value taken ("1e2", "100.0").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvek::batch {

// The whole number `text` holds when it lies in [min, max].
std::optional<int> read_whole_number(std::string_view text, int min, int max);

// "must be a whole number from <min> to <max>, not "<text>""
std::string whole_number_problem(std::string_view text, int min, int max);

}  // namespace tarvek::batch
