// The numbers that setup scripts compare against are fixed by the host's
// include file and by every script written for it: the names must keep
// them, and every export must give the same code for the same outcome.
#include <gtest/gtest.h>

#include "ResultCodes.h"

namespace {

TEST(ResultCodes, KeepTheNumbersScriptsCompareAgainst) {
  EXPECT_EQ(kResultOk, 0);
  EXPECT_EQ(kResultCancelled, -1);
  EXPECT_EQ(kResultMismatch, -2);
  EXPECT_EQ(kResultMissing, -3);
  EXPECT_EQ(kResultBadHashType, -4);
  EXPECT_EQ(kResultCannotOpen, -5);
  EXPECT_EQ(kStatusChecking, 1);
}

TEST(ResultCodes, OnePassOutcomeOneCode) {
  const struct {
    TPassOutcome Outcome;
    int32_t Code;
  } Cases[] = {
      {TPassOutcome::Done, 0},        {TPassOutcome::Cancelled, -1},  {TPassOutcome::Missing, -3},
      {TPassOutcome::CannotOpen, -5}, {TPassOutcome::ReadFailed, -5},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(ResultCodeOf(Case.Outcome), Case.Code) << static_cast<int>(Case.Outcome);
  }
}

}  // namespace
