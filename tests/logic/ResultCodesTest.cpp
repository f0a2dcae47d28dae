// The numbers that setup scripts compare against are fixed by the host's
// include file and by every script written for it: the names must keep
// them, the include file must name the same numbers as the library, and
// every export must give the same code for the same outcome.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "HashTypeTable.h"
#include "ResultCodes.h"

namespace {

// The named numbers of inno/Quorvik.iss: every "qX... = number;" of its
// const section (hash types qh, result codes qr, the wide batch's results
// qb, statuses qs), its { } comments left out.
std::map<std::string, int> IncludeFileConstants() {
  std::ifstream File(QUORVIK_INCLUDE_FILE);
  EXPECT_TRUE(File.good()) << QUORVIK_INCLUDE_FILE;
  std::stringstream Text;
  Text << File.rdbuf();
  const std::string Code = std::regex_replace(Text.str(), std::regex(R"(\{[^}]*\})"), "");
  std::map<std::string, int> Constants;
  const std::regex Constant(
      R"((?:^|\n)[ \t]*(q[hrbs][A-Z][A-Za-z0-9]*)[ \t]*=[ \t]*(-?[0-9]+)[ \t]*;)");
  for (auto It = std::sregex_iterator(Code.begin(), Code.end(), Constant);
       It != std::sregex_iterator(); ++It) {
    Constants[(*It)[1]] = std::stoi((*It)[2]);
  }
  return Constants;
}

// The include file's names and the library's numbers side by side: each
// side names every number the other does, with the same value.
TEST(ResultCodes, AreTheNumbersTheIncludeFileNames) {
  std::map<std::string, int> Library = {
      {"qrOK", kResultOk},
      {"qrCancelled", kResultCancelled},
      {"qrMismatch", kResultMismatch},
      {"qrMissing", kResultMissing},
      {"qrBadHashType", kResultBadHashType},
      {"qrCannotOpen", kResultCannotOpen},
      {"qbStopped", kBatchStopped},
      {"qbListUnreadable", kBatchListUnreadable},
      {"qbNoEntries", kBatchNoEntries},
      {"qbLogNotWritten", kBatchLogNotWritten},
      {"qsChecking", kStatusChecking},
  };
  // qhMD5, qhSHA1, ...: the hash type table's names in capitals.
  for (const THashTypeRow& Row : kHashTypeRows) {
    std::string Name = "qh";
    for (const char C : Row.Name) Name += static_cast<char>(std::toupper(C));
    Library[Name] = Row.Code;
  }
  EXPECT_EQ(IncludeFileConstants(), Library);
}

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
