// The numbers that setup scripts compare against are fixed by the host's
// include file and by every script written for it: the names must keep
// them, the include file must name the same numbers as the library, and
// every export must give the same code for the same outcome.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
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
  std::string Code;
  int Depth = 0;
  for (const char C : Text.str()) {
    if (C == '{') ++Depth;
    if (Depth == 0) Code += C;
    if (C == '}' && Depth > 0) --Depth;
  }
  // Read by hand rather than with <regex>: GCC 12's regex headers warn
  // (maybe-uninitialized) under the sanitizer build's optimisation.
  std::map<std::string, int> Constants;
  std::istringstream Lines(Code);
  std::string Line;
  while (std::getline(Lines, Line)) {
    std::string Spaced;
    for (const char C : Line)
      Spaced += (C == '=' || C == ';') ? std::string{' ', C, ' '} : std::string{C};
    std::istringstream Words(Spaced);
    std::string Name, Equals, Value, Semicolon, Rest;
    if (!(Words >> Name >> Equals >> Value >> Semicolon) || (Words >> Rest)) continue;
    if (Name.size() < 3 || Name[0] != 'q' ||
        std::string("hrbs").find(Name[1]) == std::string::npos ||
        !std::isupper(static_cast<unsigned char>(Name[2])) || Equals != "=" || Semicolon != ";")
      continue;
    Constants[Name] = std::stoi(Value);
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
      {"qbBadThreads", kBatchBadThreads},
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
