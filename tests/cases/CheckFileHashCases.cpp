// CheckFileHash: the worked examples of a series, the comparison with the
// expected text, the reports at the read boundaries and at a stop, the
// closing report of every early end, the name from the path, the rounded
// shares, a file that cannot be opened, weights beyond the 32-bit range, and
// a file that shrinks while it is read.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "CaseTables.h"
#include "ReadSize.h"
#include "ResultCodes.h"

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// A call that reads a fixture whose oracle digest is expected.
TCheckCall Matching(const std::string& File, long double Weight, std::vector<TCheckFigures> Reports,
                    int32_t After, int32_t HashType = 1) {
  TCheckCall Call{FixturePath(File), "",   TExpectedForm::Oracle, Weight, HashType, {},
                  kResultOk,         File, std::move(Reports),    After};
  return Call;
}

// Worked example 1's files as a series that ends: 40 % and 60 % of
// random-307200.bin, read in 131072, 131072 and 45056 bytes.
std::vector<TCheckCall> SeriesOfFortyAndSixty(int32_t Start = 0) {
  return {
      Matching(
          "random-307200.bin", 40,
          {{Start + 171, 307200, 427}, {Start + 341, 307200, 853}, {Start + 400, 307200, 1000}},
          Start + 400),
      Matching(
          "random-307200.bin", 60,
          {{Start + 656, 307200, 427}, {Start + 912, 307200, 853}, {Start + 1000, 307200, 1000}},
          0)};
}

std::vector<TCheckCase> MakeCases() {
  std::vector<TCheckCase> Cases;
  Cases.push_back({"worked example 1 a series of two files",
                   0,
                   false,
                   {},
                   {},
                   {Matching("random-307200.bin", 40,
                             {{171, 307200, 427}, {341, 307200, 853}, {400, 307200, 1000}}, 400),
                    Matching("second-307200.bin", 60,
                             {{656, 307200, 427}, {912, 307200, 853}, {1000, 307200, 1000}}, 0)}});
  {
    TCheckCall Stopped = Matching("random-307200.bin", 40,
                                  {{171, 307200, 427}, {341, 307200, 853}, {400, 0, 1000}}, 400);
    Stopped.Answer = StopAtReport(2);
    Stopped.Result = kResultCancelled;
    Cases.push_back({"worked example 2 stop at the second report", 0, false, {}, {}, {Stopped}});
  }
  {
    // 1000 full reads and an empty one: F runs 1, 2, ... and V rounds
    // halves to even.
    const long double Size = 131072000;
    TCheckCall Call = Matching("sparse-131072000.bin", 50,
                               {{0, Size, 1},
                                {1, Size, 2},
                                {2, Size, 3},
                                {2, Size, 4},
                                {2, Size, 5},
                                {3, Size, 6},
                                {500, Size, 1000},
                                {500, Size, 1000}},
                               500);
    Call.ReportCount = 1001;
    Call.LastCount = 2;
    Cases.push_back({"worked example 3 rounds halves to even", 0, false, {}, {}, {Call}});
  }
  Cases.push_back({"worked example 4 an empty file",
                   0,
                   false,
                   {},
                   {},
                   {{FixturePath("empty.bin"),
                     "d41d8cd98f00b204e9800998ecf8427e",
                     TExpectedForm::Literal,
                     10,
                     1,
                     {},
                     kResultOk,
                     "empty.bin",
                     {{100, 0, 1000}},
                     100}}});
  // The closing report's answer changes nothing; P stays at 1000 and the
  // next file's reports start from there (P is not read back in between:
  // reading it runs a file to its end, which resets it).
  for (bool GoOn : {false, true}) {
    TCheckCall Missing{FixturePath("missing.bin"),
                       "",
                       TExpectedForm::Literal,
                       60,
                       1,
                       {},
                       kResultMissing,
                       "missing.bin",
                       {{1000, 0, 1000}}};
    if (!GoOn) Missing.Answer = AlwaysStop();
    Cases.push_back(
        {std::string("worked example 5 a missing file runs past the end closing answered ") +
             (GoOn ? "go on" : "stop"),
         400,
         false,
         {},
         {},
         {Missing, Matching("random-307200.bin", 40,
                            {{1171, 307200, 427}, {1341, 307200, 853}, {1400, 307200, 1000}}, 0)}});
  }

  // Only the letters are folded, nothing is trimmed.
  {
    const struct {
      const char* What;
      TExpectedForm Form;
      int32_t Result;
    } Forms[] = {{"as it is", TExpectedForm::Oracle, kResultOk},
                 {"lower case", TExpectedForm::Lower, kResultOk},
                 {"mixed case", TExpectedForm::Mixed, kResultOk},
                 {"a leading blank", TExpectedForm::LeadingBlank, kResultMismatch},
                 {"a trailing blank", TExpectedForm::TrailingBlank, kResultMismatch},
                 {"empty", TExpectedForm::Literal, kResultMismatch},
                 {"one digit short", TExpectedForm::OneShort, kResultMismatch},
                 {"one digit more", TExpectedForm::OneMore, kResultMismatch}};
    for (const auto& Form : Forms) {
      TCheckCall Call{FixturePath("random-131073.bin"),
                      "",
                      Form.Form,
                      0,
                      4,
                      {},
                      Form.Result,
                      "random-131073.bin",
                      {{0, 131073, 1000}, {0, 131073, 1000}}};
      Cases.push_back({std::string("expected text ") + Form.What, 0, false, {}, {}, {Call}});
    }
  }

  Cases.push_back(
      {"one full read gives two reports of a thousand",
       0,
       false,
       {},
       {},
       {Matching("random-131072.bin", 20, {{200, 131072, 1000}, {200, 131072, 1000}}, 200, 2)}});
  Cases.push_back({"stop at the only report of an empty file",
                   0,
                   false,
                   {},
                   {},
                   {{FixturePath("empty.bin"),
                     "",
                     TExpectedForm::Literal,
                     10,
                     1,
                     StopAtReport(1),
                     kResultCancelled,
                     "empty.bin",
                     {{100, 0, 1000}, {100, 0, 1000}},
                     100}}});
  // 131072 of 5242897 bytes rounds to 25 per mille.
  Cases.push_back({"stop at the first report gives exactly two calls",
                   0,
                   false,
                   {},
                   {},
                   {{FixturePath("random-5242897.bin"),
                     "",
                     TExpectedForm::Literal,
                     25,
                     8,
                     StopAtReport(1),
                     kResultCancelled,
                     "random-5242897.bin",
                     {{6, 5242897, 25}, {250, 0, 1000}},
                     250}}});
  Cases.push_back({"a refused type wins over a missing file",
                   0,
                   false,
                   {},
                   {},
                   {{LiteralPath("C:\\nowhere\\missing.bin"),
                     "",
                     TExpectedForm::Literal,
                     30,
                     3,
                     {},
                     kResultBadHashType,
                     "missing.bin",
                     {{300, 0, 1000}},
                     300}}});

  const struct {
    const char* Path;
    const char* Name;
  } Names[] = {{"C:\\data\\sub\\file.bin", "file.bin"},
               {"C:file.bin", "file.bin"},
               {"C:\\data/file.bin", "data/file.bin"},
               {"file.bin", "file.bin"},
               {"", ""}};
  for (const auto& Name : Names) {
    Cases.push_back({std::string("name of ") + (*Name.Path ? Name.Path : "an empty path"),
                     0,
                     false,
                     {},
                     {},
                     {{LiteralPath(Name.Path),
                       "",
                       TExpectedForm::Literal,
                       0,
                       1,
                       {},
                       kResultMissing,
                       Name.Name,
                       {{0, 0, 1000}},
                       0}}});
  }
  {
    TCheckCall Null{NullPath(),     "", TExpectedForm::Literal, 0, 1, {},
                    kResultMissing, "", {{0, 0, 1000}},         0};
    Null.Form = TExpectedForm::Null;
    Cases.push_back({"name of a null path with a null expected text", 0, false, {}, {}, {Null}});
  }

  // Rounded shares that fall short of a thousand leave no reset.
  {
    auto Empty = [](long double Weight, int32_t Overall) {
      return TCheckCall{
          FixturePath("empty.bin"), "",          TExpectedForm::Literal, Weight, 1, {},
          kResultMismatch,          "empty.bin", {{Overall, 0, 1000}},   Overall};
    };
    Cases.push_back(
        {"shares of 30 and 30 leave 600", 0, false, {}, {}, {Empty(30, 300), Empty(30, 600)}});
    Cases.push_back({"thirds of 33.33 33.33 and 33.34 leave 999",
                     0,
                     false,
                     {},
                     {},
                     {Empty(33.33L, 333), Empty(33.33L, 666), Empty(33.34L, 999)}});
  }

  Cases.push_back({"held open for writing elsewhere gives -5 without reset",
                   900,
                   false,
                   {SceneFile("held.bin", std::string(1000, 'h'))},
                   "held.bin",
                   {{ScratchPath("held.bin"),
                     "",
                     TExpectedForm::Literal,
                     20,
                     1,
                     {},
                     kResultCannotOpen,
                     "held.bin",
                     {{1100, 0, 1000}},
                     1100}}});

  // Every file released, whatever the result.
  {
    const std::vector<uint8_t> Bytes = PatternBytes(300000);
    const std::string Content(Bytes.begin(), Bytes.end());
    const struct {
      const char* What;
      TSceneAnswer Answer;
      int32_t Result;
      std::vector<TCheckFigures> Reports;
    } Ends[] = {{"read to its end",
                 {},
                 kResultMismatch,
                 {{0, 300000, 437}, {0, 300000, 874}, {0, 300000, 1000}}},
                {"stopped at the first report",
                 StopAtReport(1),
                 kResultCancelled,
                 {{0, 300000, 437}, {0, 0, 1000}}},
                {"stopped at the third report",
                 StopAtReport(3),
                 kResultCancelled,
                 {{0, 300000, 437}, {0, 300000, 874}, {0, 300000, 1000}, {0, 0, 1000}}}};
    for (const auto& End : Ends) {
      Cases.push_back({std::string("released after ") + End.What,
                       0,
                       false,
                       {SceneFile("f.bin", Content)},
                       {},
                       {{ScratchPath("f.bin"), "", TExpectedForm::Literal, 0, 1, End.Answer,
                         End.Result, "f.bin", End.Reports, 0}}});
    }
  }

  // Weights whose figures leave the 32-bit range: every figure saturates at
  // the end of the range instead of turning into a value that means
  // nothing, a figure of 1000 or more still ends the series, and a NaN
  // weight has no share. The next series runs as if nothing had happened.
  {
    const long double Inf = std::numeric_limits<long double>::infinity();
    const long double NaN = std::numeric_limits<long double>::quiet_NaN();
    const struct {
      const char* Label;
      long double Weight;
      bool Missing;
      bool NeedsExtended;
      std::vector<TCheckFigures> Reports;
      int32_t After;
    } Weights[] = {
        {"a weight that fits",
         40,
         false,
         false,
         {{171, 307200, 427}, {341, 307200, 853}, {400, 307200, 1000}},
         400},
        {"NaN", NaN, false, false, {{0, 307200, 427}, {0, 307200, 853}, {0, 307200, 1000}}, 0},
        {"plus infinity",
         Inf,
         false,
         false,
         {{kMax, 307200, 427}, {kMax, 307200, 853}, {kMax, 307200, 1000}},
         0},
        {"1e308",
         1e308L,
         false,
         false,
         {{kMax, 307200, 427}, {kMax, 307200, 853}, {kMax, 307200, 1000}},
         0},
        {"1e4000",
         1e4000L,
         false,
         true,
         {{kMax, 307200, 427}, {kMax, 307200, 853}, {kMax, 307200, 1000}},
         0},
        // Ten times it is 2^31: the figures within the file still fit.
        {"214748364.8",
         214748364.8L,
         false,
         false,
         {{916975518, 307200, 427}, {1831803552, 307200, 853}, {kMax, 307200, 1000}},
         0},
        {"minus infinity",
         -Inf,
         false,
         false,
         {{kMin, 307200, 427}, {kMin, 307200, 853}, {kMin, 307200, 1000}},
         kMin},
        {"plus infinity a missing file", Inf, true, false, {{kMax, 0, 1000}}, kMax},
        {"NaN a missing file", NaN, true, false, {{0, 0, 1000}}, 0},
    };
    for (const auto& Weight : Weights) {
      const std::string File = Weight.Missing ? "missing.bin" : "random-307200.bin";
      std::vector<TCheckCall> Calls = {{FixturePath(File),
                                        "",
                                        TExpectedForm::Literal,
                                        Weight.Weight,
                                        1,
                                        {},
                                        Weight.Missing ? kResultMissing : kResultMismatch,
                                        File,
                                        Weight.Reports,
                                        Weight.After}};
      if (Weight.After == 0) {
        for (TCheckCall Next : SeriesOfFortyAndSixty()) {
          Next.Form = TExpectedForm::Literal;
          Next.Result = kResultMismatch;
          Calls.push_back(Next);
        }
      }
      Cases.push_back(
          {std::string("weight ") + Weight.Label, 0, Weight.NeedsExtended, {}, {}, Calls});
    }
  }

  // Another program may change a file's size while it is read where sharing
  // rules do not stop it (here the Linux side, which Wine's sharing does
  // not bind): the file progress still stays within 0 to 1000, and the
  // digest is that of the bytes read. After the first read the file is cut
  // to 100000 bytes: the second read finds nothing more, with 131072 bytes
  // read of a file of 100000.
  {
    TCheckCall Shrinks{ScratchPath("shrinks.bin"),
                       kZeros131072Md5,
                       TExpectedForm::Literal,
                       100,
                       1,
                       {},
                       kResultOk,
                       "shrinks.bin",
                       {{437, 300000, 437}, {1000, 300000, 1000}}};
    Shrinks.Answer = [](const TCaseReport&, std::size_t Number, const TAnswerScene& Scene) {
      if (Number == 1) {
        EXPECT_EQ(RunUnix({"/usr/bin/truncate", "-s", "100000", Scene.UnixFolder + "/shrinks.bin"}),
                  0);
      }
      return true;
    };
    Cases.push_back({"file progress stays within a thousand when the file shrinks while read",
                     0,
                     false,
                     {SceneFile("shrinks.bin", std::string(300000, '\0'))},
                     {},
                     {Shrinks}});
  }
  return Cases;
}

}  // namespace

const std::vector<TCheckCase>& CheckFileHashCases() {
  static const std::vector<TCheckCase> Cases = MakeCases();
  return Cases;
}
