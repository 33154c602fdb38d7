/*
 * Checks how a processor count comes out of an affinity and a quota, how the quota is found in
 * cgroup files, and that the count follows the affinity of the running process. The quota tests
 * pass a membership text and a temporary folder as the cgroup root, so their results do not depend
 * on the machine's own groups. The last two tests ask the live system, and one of them is skipped
 * unless its environment variable is set.
 */
#include "engine/usable_cpus.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/temp_folder.h"

namespace tarvek::engine {
namespace {

namespace fs = std::filesystem;
using detail::cgroup_cpu_quota;

TEST(UsableCpus, AffinityCappedByTheQuotaRoundedUp) {
  struct Case {
    const char* proves;
    int affinity;
    std::optional<double> quota;
    int expected;
  };
  const Case cases[] = {
      {"no quota: the affinity", 6, std::nullopt, 6},
      {"a quota below the affinity caps it", 8, 2.0, 2},
      {"a part CPU counts whole", 8, 1.5, 2},
      {"a tiny quota still leaves one", 8, 0.05, 1},
      {"a quota above the affinity changes nothing", 2, 16.0, 2},
      {"taskset to one CPU", 1, std::nullopt, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(detail::usable_cpus(c.affinity, c.quota), c.expected) << c.proves;
  // An unknown affinity falls back to the machine's count, never below one.
  EXPECT_GE(detail::usable_cpus(0, std::nullopt), 1);
  // The quota caps the fallback too, so the answer is 1 on a machine of any size.
  EXPECT_EQ(detail::usable_cpus(0, 1.0), 1);
}

class CgroupQuota : public testing::TempFolder {
 protected:
  void set_cpu_max(const std::string& group, const std::string& text) {
    fs::create_directories(dir_ / group);
    write_text(dir_ / group / "cpu.max", text);
  }
};

TEST_F(CgroupQuota, TheTightestQuotaOnTheWayToTheRoot) {
  set_cpu_max("", "max 100000\n");
  set_cpu_max("box", "300000 100000\n");
  set_cpu_max("box/app", "max 100000\n");
  set_cpu_max("box/app/run", "150000 100000\n");
  set_cpu_max("other", "50000 100000\n");
  // Of these three lines the one starting with 0:: names the group. On the way up from box/app/run
  // the quotas are 150000/100000 = 1.5, none, 300000/100000 = 3 and none, and the smallest wins.
  const std::string hybrid = "4:memory:/x\n1:cpu:/\n0::/box/app/run\n";
  EXPECT_EQ(cgroup_cpu_quota(hybrid, dir_), 1.5);
  EXPECT_EQ(cgroup_cpu_quota("0::/box/app\n", dir_), 3.0) << "a parent's quota holds for its children";
  EXPECT_EQ(cgroup_cpu_quota("0::/box/app/run/deeper", dir_), 1.5) << "a group without cpu.max";
  EXPECT_EQ(cgroup_cpu_quota("0::/\n", dir_), std::nullopt) << "max is no quota";
  EXPECT_EQ(cgroup_cpu_quota("1:cpu:/\n", dir_), std::nullopt) << "no unified hierarchy";
  EXPECT_EQ(cgroup_cpu_quota("0::/../../etc\n", dir_), std::nullopt) << "outside the mount";
  EXPECT_EQ(cgroup_cpu_quota("0::/other", dir_), 0.5);
}

TEST_F(CgroupQuota, UnreadableOrMalformedFilesSetNoQuota) {
  for (const char* text : {"", "max", "abc 100000", "100000 0", "-5 100000", "100000"}) {
    set_cpu_max("g", text);
    EXPECT_EQ(cgroup_cpu_quota("0::/g\n", dir_), std::nullopt) << '"' << text << '"';
  }
  EXPECT_EQ(cgroup_cpu_quota("0::/missing\n", dir_), std::nullopt);
}

// The process's own affinity narrowed to one CPU, as taskset does it.
TEST(UsableCpus, FollowsTheProcessAffinity) {
  cpu_set_t all;
  ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(detail::affinity_cpus(), CPU_COUNT(&all));
  // CPU 0 may lie outside the allowed set, so the first allowed one is looked up. The mask just
  // read holds at least one CPU, which ends the search.
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
  const int cpus = usable_cpus();
  // The old mask goes back before the result is compared, so later tests in this process are not
  // left on one CPU.
  ASSERT_EQ(::sched_setaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(cpus, 1);
}

// Run by CTest under `taskset -c 0` with TARVEK_EXPECTED_CPUS=1.
TEST(UsableCpus, UnderTaskset) {
  const char* expected = std::getenv("TARVEK_EXPECTED_CPUS");
  if (expected == nullptr) GTEST_SKIP() << "only under taskset";
  EXPECT_EQ(usable_cpus(), std::atoi(expected));
}

}  // namespace
}  // namespace tarvek::engine
