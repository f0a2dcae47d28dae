// How many workers a batch's Threads gives, by a table: 1 none, 0 one per
// logical processor up to its cap, N up to the cap of any Threads, never
// more than the list has files; negative values refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "WorkerCount.h"

namespace {

struct TCountCase {
  int32_t Threads;
  uint32_t Processors;
  std::size_t Files;
  int32_t Workers;  // 1: one file after another, no worker
};

TEST(WorkerCount, AsTheTableSays) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  const TCountCase Cases[] = {
      {1, 15, 10000, 1},
      {1, 1, 2, 1},
      {0, 15, 10000, kMaxAutoWorkers},
      {0, 4, 10000, 4},
      {0, 1, 10000, 1},  // one processor: no worker
      {0, 0, 10000, 1},  // a system that names none counts as one
      {0, 15, 3, 3},     // no more than the files
      {0, 15, 1, 1},     // one file: no worker
      {0, 15, 0, 1},
      {2, 1, 10000, 2},  // N is N, whatever the processors
      {5, 64, 10000, 5},
      {100, 4, 10000, kMaxWorkers},
      {kMax, 4, 10000, kMaxWorkers},
      {kMax, 4, 7, 7},
  };
  for (const TCountCase& Case : Cases) {
    EXPECT_EQ(WorkerCount(Case.Threads, Case.Processors, Case.Files), Case.Workers)
        << "Threads " << Case.Threads << ", " << Case.Processors << " processors, " << Case.Files
        << " files";
  }
}

TEST(WorkerCount, ThreadsZeroStartsTwoUntilAFileTakesSeveralReads) {
  const struct {
    int32_t Threads, Workers, First;
  } Cases[] = {
      {0, 8, kOneReadWorkers},
      {0, 3, kOneReadWorkers},
      {0, 2, 2},
      {0, 1, 1},
      {2, 2, 2},
      {5, 5, 5},
      {64, 64, 64},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(FirstWorkers(Case.Threads, Case.Workers), Case.First)
        << "Threads " << Case.Threads << ", " << Case.Workers << " workers";
  }
}

TEST(WorkerCount, NegativeThreadsAreRefused) {
  for (const int32_t Threads : {-1, -2, std::numeric_limits<int32_t>::min()}) {
    EXPECT_FALSE(ThreadsAccepted(Threads)) << Threads;
  }
  for (const int32_t Threads : {0, 1, 2, std::numeric_limits<int32_t>::max()}) {
    EXPECT_TRUE(ThreadsAccepted(Threads)) << Threads;
  }
}

}  // namespace
