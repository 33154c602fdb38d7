// libFuzzer entry for the data-file reader.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "analysis/fuzz/roc_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto diff =
      tarvek::analysis::check_roc_input({reinterpret_cast<const char*>(data), size});
  // libFuzzer takes a crash as a finding, so a disagreement has to end the process rather than be
  // returned.
  if (!diff.empty()) {
    std::fprintf(stderr, "reader disagrees with the reference: %s\n", diff.c_str());
    std::abort();
  }
  return 0;
}
