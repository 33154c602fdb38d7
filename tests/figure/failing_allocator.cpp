/*
 * Replaces the program's global operator new and delete, with one function behind the throwing and
 * nothrow forms of new. Arming resets the shared counters and then switches counting on; each
 * allocation takes the next number, and the one that matches the target throws. Disarming switches
 * counting off and returns the result.
 */
#include "failing_allocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace tarvek::testing {

namespace {

std::atomic<bool> armed{false};
std::atomic<long> counted{0};
std::atomic<long> target{-1};
std::atomic<bool> fired{false};

void* allocate(std::size_t size) {
  if (armed.load(std::memory_order_relaxed)) {
    // fetch_add returns the value before adding, so the first allocation after arming is number 0
    // and a target of -1 never matches.
    const long n = counted.fetch_add(1, std::memory_order_relaxed);
    if (n == target.load(std::memory_order_relaxed)) {
      fired.store(true, std::memory_order_relaxed);
      throw std::bad_alloc();
    }
  }
  // Plain malloc and free on both sides, so that sanitizers see matching pairs.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void arm_allocation_failure(long fail_at) {
  counted = 0;
  fired = false;
  target = fail_at;
  // Set last, so that counting starts only once the counters and the target are in place.
  armed = true;
}

AllocationCount disarm_allocation_failure() {
  armed = false;
  return {counted.load(), fired.load()};
}

}  // namespace tarvek::testing

void* operator new(std::size_t size) { return tarvek::testing::allocate(size); }
void* operator new[](std::size_t size) { return tarvek::testing::allocate(size); }
// The nothrow forms must report failure as null, so the exception from allocate ends here.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return tarvek::testing::allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return tarvek::testing::allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
