// One thread budget: tarvek-batch reads the CPUs it may use once and every
// helper thread of a run (the manifest pool, the engine's lattice, the
// data-file reader, the archive's Deflate) counts against it. Every
// std::thread this binary starts is counted by an interposed pthread_create,
// so the test sees the most that ran at once, however short-lived. (The
// libraries' own threads, such as the font loader pango starts once, are not
// the program's helpers and are not counted.)
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "batch_in_process.h"
#include "support/temp_folder.h"

namespace {

std::atomic<int> running{0};
std::atomic<int> most_running{0};

struct Start {
  void* (*routine)(void*);
  void* arg;
};

extern "C" void* counted_start(void* p) {
  const Start start = *static_cast<Start*>(p);
  delete static_cast<Start*>(p);
  const int now = ++running;
  for (int seen = most_running.load(); now > seen && !most_running.compare_exchange_weak(seen, now);) {
  }
  void* result = start.routine(start.arg);
  --running;
  return result;
}

}  // namespace

// Whether a call comes from the C++ library, as every std::thread's does.
static bool from_std_thread(void* caller) {
  Dl_info info{};
  return ::dladdr(caller, &info) != 0 && info.dli_fname != nullptr &&
         std::strstr(info.dli_fname, "libstdc++") != nullptr;
}

// Every thread of the process starts here first; std::threads are counted.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*routine)(void*), void* arg) {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const auto real = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
  if (!from_std_thread(__builtin_return_address(0))) return real(thread, attr, routine, arg);
  auto* start = new Start{routine, arg};
  const int rc = real(thread, attr, counted_start, start);
  if (rc != 0) delete start;
  return rc;
}

namespace tarvek::batch {
namespace {

namespace fs = std::filesystem;

// The CPUs of this process's affinity narrowed to the first `count` while it
// lives, as `taskset` narrows them.
class OnlyCpus {
 public:
  explicit OnlyCpus(int count) {
    ::sched_getaffinity(0, sizeof all_, &all_);
    CPU_ZERO(&some_);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
      if (CPU_ISSET(cpu, &all_)) {
        CPU_SET(cpu, &some_);
        ++taken;
      }
    ok_ = CPU_COUNT(&some_) == count && ::sched_setaffinity(0, sizeof some_, &some_) == 0;
  }
  ~OnlyCpus() { ::sched_setaffinity(0, sizeof all_, &all_); }
  OnlyCpus(const OnlyCpus&) = delete;
  OnlyCpus& operator=(const OnlyCpus&) = delete;
  bool ok() const { return ok_; }

 private:
  cpu_set_t all_{}, some_{};
  bool ok_ = false;
};

class ThreadBudget : public testing::TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    // Over 4 MB, so the reader would read it in two halves given a helper.
    std::ofstream out(dir_ / "big.csv");
    out << "FPR,TPR\n";
    for (int i = 0; i < 400'000; ++i) out << (i / 4e5) << ',' << ((i + 0.5) / 4e5) << "\n";
  }
  // The most threads besides the calling one that ran at once during `args`.
  int most_helpers(const std::vector<std::string>& args) {
    most_running = 0;
    const BatchRun r = run_batch(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return most_running.load();
  }
  // One analysis that would use every kind of helper: a large data file,
  // the largest lattice, an archive.
  std::vector<std::string> single_run(const std::string& out) {
    return {"-P", "15", "-Q", "35", "-N", "1000", "--data", (dir_ / "big.csv").string(), "--zip", "all",
            "--tables", "--out", (dir_ / out).string()};
  }
  std::vector<std::string> manifest_run(const std::string& out, int jobs) {
    std::ofstream(dir_ / "m.csv") << "data,out\nbig.csv,r1\nbig.csv,r2\nbig.csv,r3\n";
    return {"--manifest", (dir_ / "m.csv").string(), "-P", "15", "-Q", "35", "-N", "1000", "--zip", "all",
            "--jobs", std::to_string(jobs), "--out", (dir_ / out).string()};
  }
};

TEST_F(ThreadBudget, OneCpuRunsEverythingOnTheCallingThread) {
  const OnlyCpus one(1);
  ASSERT_TRUE(one.ok());
  EXPECT_EQ(most_helpers(single_run("single")), 0);
  EXPECT_EQ(most_helpers(manifest_run("manifest", 1)), 0);
}

// Two CPUs: one analysis may add one helper at a time; two jobs take both,
// so their analyses start none.
TEST_F(ThreadBudget, TwoCpusRunAtMostOneHelperAtOnce) {
  const OnlyCpus two(2);
  if (!two.ok()) GTEST_SKIP() << "this machine lets the process use one CPU";
  EXPECT_EQ(most_helpers(single_run("single")), 1);
  EXPECT_EQ(most_helpers(manifest_run("manifest", 2)), 1);
}

// Jobs asked for beyond the CPUs run, and their analyses start no helper.
TEST_F(ThreadBudget, MoreJobsThanCpusStartNoHelpers) {
  const OnlyCpus one(1);
  ASSERT_TRUE(one.ok());
  EXPECT_EQ(most_helpers(manifest_run("manifest", 3)), 2);
}

// Run by CTest under `taskset -c 0` with TARVEK_EXPECTED_CPUS=1: the budget
// comes from the affinity the program was started with.
TEST_F(ThreadBudget, UnderTaskset) {
  const char* expected = std::getenv("TARVEK_EXPECTED_CPUS");
  if (expected == nullptr) GTEST_SKIP() << "only under taskset";
  EXPECT_EQ(most_helpers(single_run("single")), std::atoi(expected) - 1);
  EXPECT_EQ(most_helpers(manifest_run("manifest", 1)), std::atoi(expected) - 1);
}

}  // namespace
}  // namespace tarvek::batch
