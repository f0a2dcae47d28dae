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

using TCases = std::vector<TCheckCase>;

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// A call that reads a fixture whose oracle digest is expected.
TCheckCall Matching(const std::string& File, long double Weight, std::vector<TCheckFigures> Reports,
                    int32_t After, int32_t HashType = 1) {
  return {.File = FixturePath(File),
          .Form = TExpectedForm::Oracle,
          .Weight = Weight,
          .HashType = HashType,
          .Result = kResultOk,
          .Name = File,
          .Reports = std::move(Reports),
          .After = After};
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

void AddWorkedExamples(TCases& Cases) {
  Cases.push_back(
      {.Label = "worked example 1 a series of two files",
       .Calls = {Matching("random-307200.bin", 40,
                          {{171, 307200, 427}, {341, 307200, 853}, {400, 307200, 1000}}, 400),
                 Matching("second-307200.bin", 60,
                          {{656, 307200, 427}, {912, 307200, 853}, {1000, 307200, 1000}}, 0)}});
  {
    TCheckCall Stopped = Matching("random-307200.bin", 40,
                                  {{171, 307200, 427}, {341, 307200, 853}, {400, 0, 1000}}, 400);
    Stopped.Answer = StopAtReport(2);
    Stopped.Result = kResultCancelled;
    Cases.push_back({.Label = "worked example 2 stop at the second report", .Calls = {Stopped}});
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
    Cases.push_back({.Label = "worked example 3 rounds halves to even", .Calls = {Call}});
  }
  Cases.push_back({.Label = "worked example 4 an empty file",
                   .Calls = {{.File = FixturePath("empty.bin"),
                              .Expected = "d41d8cd98f00b204e9800998ecf8427e",
                              .Weight = 10,
                              .HashType = 1,
                              .Result = kResultOk,
                              .Name = "empty.bin",
                              .Reports = {{100, 0, 1000}},
                              .After = 100}}});
  // The closing report's answer changes nothing; P stays at 1000 and the
  // next file's reports start from there (P is not read back in between:
  // reading it runs a file to its end, which resets it).
  for (bool GoOn : {false, true}) {
    TCheckCall Missing{.File = FixturePath("missing.bin"),
                       .Weight = 60,
                       .HashType = 1,
                       .Result = kResultMissing,
                       .Name = "missing.bin",
                       .Reports = {{1000, 0, 1000}}};
    if (!GoOn) Missing.Answer = AlwaysStop();
    Cases.push_back(
        {.Label = std::string("worked example 5 a missing file runs past the end closing "
                              "answered ") +
                  (GoOn ? "go on" : "stop"),
         .StartAt = 400,
         .Calls = {Missing,
                   Matching("random-307200.bin", 40,
                            {{1171, 307200, 427}, {1341, 307200, 853}, {1400, 307200, 1000}}, 0)}});
  }
}

// Only the letters are folded, nothing is trimmed.
void AddExpectedTexts(TCases& Cases) {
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
    Cases.push_back({.Label = std::string("expected text ") + Form.What,
                     .Calls = {{.File = FixturePath("random-131073.bin"),
                                .Form = Form.Form,
                                .Weight = 0,
                                .HashType = 4,
                                .Result = Form.Result,
                                .Name = "random-131073.bin",
                                .Reports = {{0, 131073, 1000}, {0, 131073, 1000}}}}});
  }
}

// The reports at the read boundaries and at a stop, and the closing report
// of every early end.
void AddReportsAndStops(TCases& Cases) {
  Cases.push_back({.Label = "one full read gives two reports of a thousand",
                   .Calls = {Matching("random-131072.bin", 20,
                                      {{200, 131072, 1000}, {200, 131072, 1000}}, 200, 2)}});
  Cases.push_back({.Label = "stop at the only report of an empty file",
                   .Calls = {{.File = FixturePath("empty.bin"),
                              .Weight = 10,
                              .HashType = 1,
                              .Answer = StopAtReport(1),
                              .Result = kResultCancelled,
                              .Name = "empty.bin",
                              .Reports = {{100, 0, 1000}, {100, 0, 1000}},
                              .After = 100}}});
  // 131072 of 5242897 bytes rounds to 25 per mille.
  Cases.push_back({.Label = "stop at the first report gives exactly two calls",
                   .Calls = {{.File = FixturePath("random-5242897.bin"),
                              .Weight = 25,
                              .HashType = 8,
                              .Answer = StopAtReport(1),
                              .Result = kResultCancelled,
                              .Name = "random-5242897.bin",
                              .Reports = {{6, 5242897, 25}, {250, 0, 1000}},
                              .After = 250}}});
  // SHA-384 is the wide export's alone.
  Cases.push_back({.Label = "type 16 is refused by the 8-bit export",
                   .Calls = {{.File = FixturePath("abc.bin"),
                              .Expected = kAbcSha384,
                              .Weight = 30,
                              .HashType = 16,
                              .Result = kResultBadHashType,
                              .Name = "abc.bin",
                              .Reports = {{300, 0, 1000}},
                              .After = 300}}});
  Cases.push_back({.Label = "a refused type wins over a missing file",
                   .Calls = {{.File = LiteralPath("C:\\nowhere\\missing.bin"),
                              .Weight = 30,
                              .HashType = 3,
                              .Result = kResultBadHashType,
                              .Name = "missing.bin",
                              .Reports = {{300, 0, 1000}},
                              .After = 300}}});
}

// The name in the reports, from the path.
void AddNames(TCases& Cases) {
  const struct {
    const char* Path;
    const char* Name;
  } Names[] = {{"C:\\data\\sub\\file.bin", "file.bin"},
               {"C:file.bin", "file.bin"},
               {"C:\\data/file.bin", "data/file.bin"},
               {"file.bin", "file.bin"},
               {"", ""}};
  for (const auto& Name : Names) {
    Cases.push_back({.Label = std::string("name of ") + (*Name.Path ? Name.Path : "an empty path"),
                     .Calls = {{.File = LiteralPath(Name.Path),
                                .Weight = 0,
                                .HashType = 1,
                                .Result = kResultMissing,
                                .Name = Name.Name,
                                .Reports = {{0, 0, 1000}},
                                .After = 0}}});
  }
  Cases.push_back({.Label = "name of a null path with a null expected text",
                   .Calls = {{.File = NullPath(),
                              .Form = TExpectedForm::Null,
                              .Weight = 0,
                              .HashType = 1,
                              .Result = kResultMissing,
                              .Name = "",
                              .Reports = {{0, 0, 1000}},
                              .After = 0}}});
}

// Rounded shares that fall short of a thousand leave no reset; a file
// that cannot be opened leaves none either.
void AddShares(TCases& Cases) {
  auto Empty = [](long double Weight, int32_t Overall) {
    return TCheckCall{.File = FixturePath("empty.bin"),
                      .Weight = Weight,
                      .HashType = 1,
                      .Result = kResultMismatch,
                      .Name = "empty.bin",
                      .Reports = {{Overall, 0, 1000}},
                      .After = Overall};
  };
  Cases.push_back(
      {.Label = "shares of 30 and 30 leave 600", .Calls = {Empty(30, 300), Empty(30, 600)}});
  Cases.push_back({.Label = "thirds of 33.33 33.33 and 33.34 leave 999",
                   .Calls = {Empty(33.33L, 333), Empty(33.33L, 666), Empty(33.34L, 999)}});

  Cases.push_back({.Label = "held open for writing elsewhere gives -5 without reset",
                   .StartAt = 900,
                   .Scene = {SceneFile("held.bin", std::string(1000, 'h'))},
                   .Held = "held.bin",
                   .Calls = {{.File = ScratchPath("held.bin"),
                              .Weight = 20,
                              .HashType = 1,
                              .Result = kResultCannotOpen,
                              .Name = "held.bin",
                              .Reports = {{1100, 0, 1000}},
                              .After = 1100}}});
}

// Every file released, whatever the result.
void AddReleased(TCases& Cases) {
  const std::vector<uint8_t> Bytes = PatternBytes(300000);
  const std::string Content(Bytes.begin(), Bytes.end());
  const struct {
    const char* What;
    TFolderAnswer Answer;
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
    Cases.push_back({.Label = std::string("released after ") + End.What,
                     .Scene = {SceneFile("f.bin", Content)},
                     .Calls = {{.File = ScratchPath("f.bin"),
                                .Weight = 0,
                                .HashType = 1,
                                .Answer = End.Answer,
                                .Result = End.Result,
                                .Name = "f.bin",
                                .Reports = End.Reports,
                                .After = 0}}});
  }
}

// Weights whose figures leave the 32-bit range: every figure saturates at
// the end of the range instead of turning into a value that means
// nothing, a figure of 1000 or more still ends the series, and a NaN
// weight has no share. The next series runs as if nothing had happened.
void AddWeights(TCases& Cases) {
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
    std::vector<TCheckCall> Calls = {{.File = FixturePath(File),
                                      .Weight = Weight.Weight,
                                      .HashType = 1,
                                      .Result = Weight.Missing ? kResultMissing : kResultMismatch,
                                      .Name = File,
                                      .Reports = Weight.Reports,
                                      .After = Weight.After}};
    if (Weight.After == 0) {
      for (TCheckCall Next : SeriesOfFortyAndSixty()) {
        Next.Form = TExpectedForm::Literal;
        Next.Result = kResultMismatch;
        Calls.push_back(Next);
      }
    }
    Cases.push_back({.Label = std::string("weight ") + Weight.Label,
                     .NeedsExtended = Weight.NeedsExtended,
                     .Calls = Calls});
  }
}

// Another program may change a file's size while it is read where sharing
// rules do not stop it (here the Linux side, which Wine's sharing does
// not bind): the file progress still stays within 0 to 1000, and the
// digest is that of the bytes read. After the first read the file is cut
// to 100000 bytes: the second read finds nothing more, with 131072 bytes
// read of a file of 100000.
void AddShrinkingFile(TCases& Cases) {
  TCheckCall Shrinks{.File = ScratchPath("shrinks.bin"),
                     .Expected = kZeros131072Md5,
                     .Weight = 100,
                     .HashType = 1,
                     .Result = kResultOk,
                     .Name = "shrinks.bin",
                     .Reports = {{437, 300000, 437}, {1000, 300000, 1000}}};
  Shrinks.Answer = [](const TCaseReport&, std::size_t Number, const TCaseFolder& Where) {
    if (Number == 1) {
      EXPECT_EQ(RunUnix({"/usr/bin/truncate", "-s", "100000", Where.UnixFolder + "/shrinks.bin"}),
                0);
    }
    return true;
  };
  Cases.push_back(
      {.Label = "file progress stays within a thousand when the file shrinks while read",
       .Scene = {SceneFile("shrinks.bin", std::string(300000, '\0'))},
       .Calls = {Shrinks}});
}

// A script's nil for the callback: no report, every result as with a
// callback, and the shares count as they do with one, so the series ends at
// 1000 and starts again.
void AddNilCallback(TCases& Cases) {
  auto Nil = [](TCasePath File, std::string Expected, int32_t HashType, int32_t Result,
                int32_t After) {
    return TCheckCall{.File = std::move(File),
                      .Expected = std::move(Expected),
                      .Weight = 10,
                      .HashType = HashType,
                      .Callback = false,
                      .Result = Result,
                      .After = After};
  };
  const TCasePath Read = FixturePath("random-307200.bin");
  TCheckCall Matches = Nil(Read, "", 1, kResultOk, 100);
  Matches.Form = TExpectedForm::Oracle;
  TCheckCall Last = Matches;
  Last.Weight = 50;
  Last.After = 0;
  Cases.push_back(
      {.Label = "nil callback every result and the series goes on",
       .Scene = {SceneFile("held.bin", "h")},
       .Held = "held.bin",
       .Calls = {Matches, Nil(Read, kAMd5, 1, kResultMismatch, 200),
                 Nil(ScratchPath("missing.bin"), kAMd5, 1, kResultMissing, 300),
                 Nil(Read, kAMd5, 3, kResultBadHashType, 400),
                 Nil(ScratchPath("held.bin"), kAMd5, 1, kResultCannotOpen, 500), Last}});
}

TCases MakeCases() {
  TCases Cases;
  AddWorkedExamples(Cases);
  AddExpectedTexts(Cases);
  AddReportsAndStops(Cases);
  AddNames(Cases);
  AddShares(Cases);
  AddReleased(Cases);
  AddWeights(Cases);
  AddShrinkingFile(Cases);
  AddNilCallback(Cases);
  return Cases;
}

}  // namespace

const std::vector<TCheckCase>& CheckFileHashCases() {
  static const std::vector<TCheckCase> Cases = MakeCases();
  return Cases;
}
