// Failing allocator: the figure test binary's global operator new, which a test can make fail once.
// Used by the save tests that check how a failure inside the image libraries' callbacks surfaces.
// Guarantees: unarmed it allocates like the default; armed, exactly the chosen allocation throws
// std::bad_alloc and every other one succeeds.
#pragma once

namespace tarvek::testing {

// Counts allocations from now on; the one numbered `fail_at` (0 is the next
// one) throws. A negative `fail_at` only counts.
void arm_allocation_failure(long fail_at);

struct AllocationCount {
  long allocations = 0;  // made (or refused) since arming
  bool failed = false;   // whether the chosen one was reached
};

// Stops counting and failing.
AllocationCount disarm_allocation_failure();

}  // namespace tarvek::testing
