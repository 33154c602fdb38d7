/*
 * Takes the CPU count from the process's affinity mask and lowers it to the tightest cgroup v2
 * quota. The overload without arguments finds the cgroup2 mount, has the quota walk read the
 * limits under it, and hands both results to the two-argument overload, which does the arithmetic.
 * A lookup that fails travels on as an empty optional or a 0, not as an error, so it sets no
 * limit.
 */
#include "engine/usable_cpus.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tarvek::engine {

namespace detail {

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, which quota_of takes as no quota.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<long long> whole_number(std::string_view s) {
  long long v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars stops at the first character that does not fit, so "100k" leaves `end` short and is
  // rejected; an overflowing number sets `ec`.
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

// cpu.max holds "<quota> <period>" in microseconds, or "max <period>".
std::optional<double> quota_of(const std::string& cpu_max) {
  std::istringstream words(cpu_max);
  std::string quota, period;
  if (!(words >> quota >> period) || quota == "max") return std::nullopt;
  const auto q = whole_number(quota), p = whole_number(period);
  // Rejecting a zero period keeps the division defined; "150000 100000" passes and gives 1.5.
  if (!q || !p || *q <= 0 || *p <= 0) return std::nullopt;
  return static_cast<double>(*q) / static_cast<double>(*p);
}

// The cgroup2 mount point from /proc/self/mounts (device, folder, type, ...).
std::optional<fs::path> cgroup2_mount() {
  std::istringstream mounts(read_text("/proc/self/mounts"));
  std::string line;
  while (std::getline(mounts, line)) {
    std::istringstream fields(line);
    std::string device, folder, type;
    if (fields >> device >> folder >> type && type == "cgroup2") return fs::path(folder);
  }
  return std::nullopt;
}

}  // namespace

int affinity_cpus() {
  // A mask too small for the machine's CPU numbers gives EINVAL: try a larger one.
  for (int cpus = 1024; cpus <= 4096 * 16; cpus *= 4) {
    cpu_set_t* set = CPU_ALLOC(cpus);
    if (set == nullptr) return 0;
    // The size in bytes, rounded up to whole mask words; the _S macros and the system call must
    // all get this same value.
    const std::size_t size = CPU_ALLOC_SIZE(cpus);
    CPU_ZERO_S(size, set);
    const int got = ::sched_getaffinity(0, size, set);
    const int count = got == 0 ? CPU_COUNT_S(size, set) : 0;
    CPU_FREE(set);
    if (got == 0) return count;
    if (errno != EINVAL) return 0;
  }
  return 0;
}

std::optional<double> cgroup_cpu_quota(std::string_view proc_self_cgroup, const fs::path& cgroup_root) {
  // The unified hierarchy's line is "0::<path>".
  std::optional<std::string> group;
  std::size_t start = 0;
  while (start < proc_self_cgroup.size()) {
    std::size_t end = proc_self_cgroup.find('\n', start);
    if (end == std::string_view::npos) end = proc_self_cgroup.size();
    const std::string_view line = proc_self_cgroup.substr(start, end - start);
    if (line.starts_with("0::")) group = std::string(line.substr(3));
    start = end + 1;
  }
  if (!group) return std::nullopt;

  std::optional<double> tightest;
  // The leading "/" has to go, because joining an absolute path to cgroup_root would discard the
  // root.
  fs::path relative = fs::path(*group).relative_path().lexically_normal();
  if (relative.string().starts_with("..")) return std::nullopt;  // outside this mount's view
  // A parent's limit binds its children too, so "a/b" reads the cpu.max of a/b, then of a, then of
  // the mount itself, where the path has become empty and the loop ends.
  for (;;) {
    if (const auto quota = quota_of(read_text(cgroup_root / relative / "cpu.max")))
      tightest = tightest ? std::min(*tightest, *quota) : *quota;
    if (relative.empty() || relative == ".") break;
    relative = relative.parent_path();
  }
  return tightest;
}

int usable_cpus(int affinity, std::optional<double> quota_cpus) {
  int cpus = affinity > 0 ? affinity : static_cast<int>(std::thread::hardware_concurrency());
  // hardware_concurrency may return 0 when it cannot tell.
  cpus = std::max(cpus, 1);
  // A quota of 1.5 CPUs still keeps two threads busy three quarters of the time.
  if (quota_cpus && std::isfinite(*quota_cpus) && *quota_cpus > 0)
    cpus = std::min(cpus, std::max(1, static_cast<int>(std::ceil(*quota_cpus))));
  return cpus;
}

}  // namespace detail

int usable_cpus() {
  std::optional<double> quota;
  if (const auto root = detail::cgroup2_mount())
    quota = detail::cgroup_cpu_quota(detail::read_text("/proc/self/cgroup"), *root);
  return detail::usable_cpus(detail::affinity_cpus(), quota);
}

}  // namespace tarvek::engine
