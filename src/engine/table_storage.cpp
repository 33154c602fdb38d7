#include "engine/table_storage.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tarvek::engine::detail {

namespace {

constexpr std::size_t advise_from_bytes = std::size_t{4} << 20;

#if defined(__linux__)
// Only whole units inside the block are advised, so nothing outside it is
// affected. Advice is a hint: a kernel that rejects it leaves the memory to
// fault in page by page as usual.
[[maybe_unused]] void advise_inside(std::uintptr_t begin, std::uintptr_t end, std::uintptr_t unit, int advice) {
  const std::uintptr_t b = (begin + unit - 1) & ~(unit - 1);
  const std::uintptr_t e = end & ~(unit - 1);
  if (e > b) madvise(reinterpret_cast<void*>(b), e - b, advice);
}
#endif

}  // namespace

void advise_large_block([[maybe_unused]] void* data, [[maybe_unused]] std::size_t bytes,
                        [[maybe_unused]] bool fault_in) {
#if defined(__linux__)
  if (bytes < advise_from_bytes) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
#if defined(MADV_HUGEPAGE)
  advise_inside(begin, begin + bytes, std::uintptr_t{2} << 20, MADV_HUGEPAGE);
#endif
#if defined(MADV_POPULATE_WRITE)
  if (fault_in) advise_inside(begin, begin + bytes, 4096, MADV_POPULATE_WRITE);
#endif
#endif
}

void reserve_column(std::vector<double>& v, std::size_t count, bool fault_in) {
  v.reserve(count);
  advise_large_block(v.data(), v.capacity() * sizeof(double), fault_in);
}

}  // namespace tarvek::engine::detail
