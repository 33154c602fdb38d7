// One fuzz input for the data-file reader: fed whole and in pieces of a size
// the input picks, compared with the naive reference reader. Shared by the
// libFuzzer target and the bounded random-input test.
#pragma once

#include <string>
#include <string_view>

namespace tarvek::analysis {

// Empty when the readings agree; otherwise what differed.
std::string check_roc_input(std::string_view bytes);

}  // namespace tarvek::analysis
