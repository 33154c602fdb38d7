// Usable CPUs: how many CPUs this process may keep busy at once: those of its
// CPU affinity, capped by a cgroup v2 CPU quota where one is set.
// Used once at each program's top (the window's start-up, tarvek-batch's options) for the thread budget.
// Guarantees: at least 1; never more CPUs than the affinity allows.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace tarvek::engine {

// Read afresh at every call (taskset and the cgroup may change at run time).
int usable_cpus();

namespace detail {

// The CPUs in the process's affinity mask (sched_getaffinity); 0 when unknown.
int affinity_cpus();

// The tightest cpu.max quota, in CPUs (quota / period), of the cgroup v2
// group named in `proc_self_cgroup` (the text of /proc/self/cgroup) and of
// its parents, looked up under the cgroup2 mount `cgroup_root`; nothing when
// no group on the way sets one.
std::optional<double> cgroup_cpu_quota(std::string_view proc_self_cgroup, const std::filesystem::path& cgroup_root);

// The count from what the system said: the affinity (the machine's count
// when unknown), at most the quota rounded up.
int usable_cpus(int affinity, std::optional<double> quota_cpus);

}  // namespace detail
}  // namespace tarvek::engine
