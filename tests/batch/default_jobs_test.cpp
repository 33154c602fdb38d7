// tarvek-batch's default pool size follows the CPUs the process may use,
// not the machine's count: narrowed here in the process, and by taskset
// through CTest (batch_default_jobs_taskset).
#include <gtest/gtest.h>
#include <sched.h>

#include <cstdlib>

#include "batch/batch_options.h"

namespace tarvek::batch {
namespace {

TEST(DefaultJobs, OnePerCpuOfTheProcessAffinity) {
  cpu_set_t all;
  ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(default_jobs(), CPU_COUNT(&all));
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
  const int jobs = default_jobs();
  ASSERT_EQ(::sched_setaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(jobs, 1);
}

TEST(DefaultJobs, UnderTaskset) {
  const char* expected = std::getenv("TARVEK_EXPECTED_CPUS");
  if (expected == nullptr) GTEST_SKIP() << "only under taskset";
  EXPECT_EQ(default_jobs(), std::atoi(expected));
}

}  // namespace
}  // namespace tarvek::batch
