// The shared tables, run through the DLL that this test program was built
// for: compiled into each build's test program beside its driver, which
// defines CaseHost().
#include <gtest/gtest.h>

#include "CaseChecks.h"

namespace {

template <typename TCase>
std::string NameOf(const ::testing::TestParamInfo<TCase>& Info) {
  return CaseName(Info.param.Label);
}

// The rows that this DLL's host can pass: a weight beyond a double's range
// needs the 80-bit extended float of the 32-bit host.
std::vector<TCheckCase> CheckCasesForThisHost() {
  std::vector<TCheckCase> Rows;
  for (const TCheckCase& Case : CheckFileHashCases()) {
    if (!Case.NeedsExtended || CaseHost().ExtendedWeights()) Rows.push_back(Case);
  }
  return Rows;
}

class SharedGetFileHash : public ::testing::TestWithParam<TGetCase> {};

TEST_P(SharedGetFileHash, AsTheTableSays) { RunGetFileHashCase(GetParam(), CaseHost()); }

INSTANTIATE_TEST_SUITE_P(Table, SharedGetFileHash, ::testing::ValuesIn(GetFileHashCases()),
                         NameOf<TGetCase>);

class SharedCheckFileHash : public ::testing::TestWithParam<TCheckCase> {};

TEST_P(SharedCheckFileHash, AsTheTableSays) { RunCheckFileHashCase(GetParam(), CaseHost()); }

INSTANTIATE_TEST_SUITE_P(Table, SharedCheckFileHash, ::testing::ValuesIn(CheckCasesForThisHost()),
                         NameOf<TCheckCase>);

class SharedCheckHashesFromFile : public ::testing::TestWithParam<TBatchCase> {};

TEST_P(SharedCheckHashesFromFile, AsTheTableSays) { RunBatchCase(GetParam(), CaseHost()); }

INSTANTIATE_TEST_SUITE_P(Table, SharedCheckHashesFromFile, ::testing::ValuesIn(BatchCases()),
                         NameOf<TBatchCase>);

}  // namespace
