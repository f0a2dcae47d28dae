// The wide exports' shared table, run through the DLL that this test program
// was built for, beside its driver (CaseHost()); apart from the 8-bit
// tables, so that a build can run it again under other ANSI code pages, on
// which no text of the wide exports may depend.
#include <gtest/gtest.h>

#include <cstdlib>

#include "CaseChecks.h"

namespace {

// The code page that the run was started for is the one in force: a locale
// that Wine could not take would otherwise pass unseen under another.
TEST(WideCodePage, IsTheOneThisRunWasStartedFor) {
  const char* Expected = std::getenv("QUORVIK_EXPECT_ACP");
  if (Expected == nullptr) GTEST_SKIP() << "runs with LC_ALL set by CTest";
  EXPECT_EQ(GetACP(), static_cast<UINT>(std::atoi(Expected)));
}

class SharedWideExports : public ::testing::TestWithParam<TWideCase> {};

TEST_P(SharedWideExports, AsTheTableSays) { RunWideCase(GetParam(), CaseHost()); }

INSTANTIATE_TEST_SUITE_P(Table, SharedWideExports, ::testing::ValuesIn(WideCases()),
                         [](const ::testing::TestParamInfo<TWideCase>& Info) {
                           return CaseName(Info.param.Label);
                         });

}  // namespace
