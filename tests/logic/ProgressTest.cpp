#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "Progress.h"

namespace {

// The host's word as a Delphi-built host runs with it: invalid operation,
// zero divide and overflow unmasked.
constexpr uint16_t HostWord = 0x1332;
constexpr uint16_t DefaultWord = 0x037F;

// Bit 6 of the control word is reserved and reads as 1 whatever was
// loaded; it is left out of every comparison.
constexpr uint16_t Defined(uint16_t Word) { return Word & ~0x0040; }

uint16_t ControlWord() {
  uint16_t Word;
  asm volatile("fnstcw %0" : "=m"(Word) : : "memory");
  return Defined(Word);
}

void SetControlWord(uint16_t Word) { asm volatile("fnclex\n\tfldcw %0" : : "m"(Word) : "memory"); }

// The exception flags pending in the status word.
uint16_t PendingFlags() {
  uint16_t Status;
  asm volatile("fnstsw %0" : "=m"(Status) : : "memory");
  return Status & 0x3F;
}

// A waiting instruction: a flag left pending under an unmasking word raises
// here, which kills the test program.
void WaitForFpu() { asm volatile("fwait" : : : "memory"); }

const long double NaN = std::numeric_limits<long double>::quiet_NaN();
const long double Inf = std::numeric_limits<long double>::infinity();

}  // namespace

TEST(Progress, RoundsHalvesToEvenAndSaturatesOutOfRange) {
  struct TCase {
    long double Value;
    int32_t Rounded;
  };
  const TCase Cases[] = {
      {0.5L, 0},
      {1.5L, 2},
      {2.5L, 2},
      {3.5L, 4},
      {-0.5L, 0},
      {-1.5L, -2},
      {-2.5L, -2},
      {436.5L, 436},
      {437.5L, 438},
      {436.91L, 437},
      {0.4999999999L, 0},
      {2147483647.0L, INT32_MAX},
      {2147483646.5L, 2147483646},
      {2147483647.4L, INT32_MAX},
      {2147483647.5L, INT32_MAX},
      {-2147483648.0L, INT32_MIN},
      {-2147483648.5L, INT32_MIN},
      {-2147483649.0L, INT32_MIN},
      {4294967296.0L, INT32_MAX},
      {1e30L, INT32_MAX},
      {-1e30L, INT32_MIN},
      {Inf, INT32_MAX},
      {-Inf, INT32_MIN},
      {NaN, 0},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&Case - Cases));
    EXPECT_EQ(RoundHalfEven(Case.Value), Case.Rounded);
  }
}

TEST(Progress, FileProgressIsCountOverSizeInPerMille) {
  struct TCase {
    uint64_t Done;
    uint64_t Size;
    int32_t PerMille;
  };
  const TCase Cases[] = {
      {0, 0, 1000},
      {0, 300000, 0},
      // A file of 300000 bytes after its first and second reads: 436.91 and
      // 873.81, which round to the nearer integer.
      {131072, 300000, 437},
      {262144, 300000, 874},
      {300000, 300000, 1000},
      {131072, 307200, 427},
      {262144, 307200, 853},
      {1, 2000, 0},
      {3, 2000, 2},
      {5, 2000, 2},
      {873, 2000, 436},
      {875, 2000, 438},
      {131072, 131072000, 1},
      {UINT64_MAX, UINT64_MAX, 1000},
      {uint64_t(1) << 63, UINT64_MAX, 500},
      {uint64_t(1) << 40, uint64_t(1) << 41, 500},
      // More read than the size now says: the file shrank while read.
      {131072, 100000, 1000},
      {UINT64_MAX, 1, 1000},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(testing::Message() << Case.Done << " of " << Case.Size);
    EXPECT_EQ(FileProgressPerMille(Case.Done, Case.Size), Case.PerMille);
  }
}

TEST(Progress, SeriesOfWeightedFiles) {
  // One read of a check: the file's state after it and what is reported.
  struct TRead {
    uint64_t Done;
    int32_t F;
    int32_t V;
  };
  struct TFile {
    const char* Name;
    long double Weight;
    uint64_t Size;
    int32_t OverallBefore;
    std::vector<TRead> Reads;
    int32_t OverallAfter;
  };
  const TFile Files[] = {
      {"first file of the 40/60 series",
       40,
       307200,
       0,
       {{131072, 427, 171}, {262144, 853, 341}, {307200, 1000, 400}},
       400},
      {"second file of the 40/60 series",
       60,
       307200,
       400,
       {{131072, 427, 656}, {262144, 853, 912}, {307200, 1000, 1000}},
       1000},
      {"halves at weight 50",
       50,
       131072000,
       0,
       {{131072, 1, 0},
        {2 * 131072, 2, 1},
        {3 * 131072, 3, 2},
        {4 * 131072, 4, 2},
        {5 * 131072, 5, 2},
        {6 * 131072, 6, 3},
        {131072000, 1000, 500},
        {131072000, 1000, 500}},
       500},
      {"empty file", 10, 0, 0, {{0, 1000, 100}}, 100},
      {"after a missing file left 1000",
       40,
       307200,
       1000,
       {{0, 0, 1000}, {307200, 1000, 1400}},
       1400},
  };
  for (const TFile& File : Files) {
    SCOPED_TRACE(File.Name);
    for (const TRead& Read : File.Reads) {
      const int32_t F = FileProgressPerMille(Read.Done, File.Size);
      EXPECT_EQ(F, Read.F) << "after " << Read.Done;
      EXPECT_EQ(OverallValue(F, File.Weight, File.OverallBefore), Read.V) << "after " << Read.Done;
    }
    EXPECT_EQ(AdvancedOverall(File.Weight, File.OverallBefore), File.OverallAfter);
  }

  // Weights beyond the range: the figures saturate, 0 read has no share
  // even of an infinite weight, and a NaN weight has none at all.
  const struct {
    long double Weight;
    int32_t F;
    int32_t Overall;
    int32_t V;
    int32_t After;
  } Saturating[] = {
      {Inf, 427, 0, INT32_MAX, INT32_MAX},
      {Inf, 0, 400, 400, INT32_MAX},
      {-Inf, 427, 0, INT32_MIN, INT32_MIN},
      {1e4000L, 1, -2000000000, INT32_MAX, INT32_MAX},
      {NaN, 427, 400, 400, 400},
      {214748364.8L, 427, 0, 916975518, INT32_MAX},
      {1, 1000, INT32_MAX, INT32_MAX, INT32_MAX},
      {-1, 1000, INT32_MIN, INT32_MIN, INT32_MIN},
  };
  for (const auto& Case : Saturating) {
    SCOPED_TRACE(testing::Message()
                 << "weight " << Case.Weight << ", F " << Case.F << ", P " << Case.Overall);
    EXPECT_EQ(OverallValue(Case.F, Case.Weight, Case.Overall), Case.V);
    EXPECT_EQ(AdvancedOverall(Case.Weight, Case.Overall), Case.After);
  }

  // Shares that round below a whole leave the series short of a reset.
  int32_t P = 0;
  for (long double Weight : {33.33L, 33.33L, 33.34L}) {
    P = AdvancedOverall(Weight, P);
  }
  EXPECT_EQ(P, 999);
  // A missing file's closing report announces the advanced value.
  EXPECT_EQ(AdvancedOverall(60, 400), 1000);
}

TEST(Progress, HostWordNeverSeesTheLibrarysExceptions) {
  for (bool OuterScope : {false, true}) {
    SCOPED_TRACE(OuterScope ? "inside a scope" : "each function on its own");
    int32_t Results[10];
    uint16_t Inside = 0, After, Flags;
    SetControlWord(HostWord);
    {
      std::optional<TFpuScope> Scope;
      if (OuterScope) {
        Scope.emplace();
        Inside = ControlWord();
      }
      Results[0] = OverallValue(500, 1e30L, 0);
      Results[1] = OverallValue(500, NaN, 0);
      Results[2] = OverallValue(500, -Inf, 0);
      Results[3] = OverallValue(INT32_MAX, std::numeric_limits<long double>::max(), INT32_MAX);
      Results[4] = AdvancedOverall(1e30L, 0);
      Results[5] = AdvancedOverall(NaN, 0);
      Results[6] = AdvancedOverall(-Inf, 0);
      Results[7] = RoundHalfEven(1e30L);
      Results[8] = FileProgressPerMille(UINT64_MAX, 1);
      Results[9] = OverallValue(0, Inf, 0);  // 0 times infinity is invalid
    }
    After = ControlWord();
    Flags = PendingFlags();
    WaitForFpu();
    SetControlWord(DefaultWord);

    if (OuterScope) {
      EXPECT_EQ(Inside, Defined(DefaultWord));
    }
    EXPECT_EQ(After, Defined(HostWord));
    EXPECT_EQ(Flags, 0);
    const int32_t Expected[10] = {INT32_MAX, 0,         INT32_MIN, INT32_MAX, INT32_MAX,
                                  0,         INT32_MIN, INT32_MAX, 1000,      0};
    for (int I = 0; I < 10; ++I) {
      EXPECT_EQ(Results[I], Expected[I]) << "result " << I;
    }
  }
}

TEST(Progress, RoundsToNearestInExtendedPrecisionWhateverTheHostSet) {
  // Ten times this weight lies 2^-60 above one half: extended precision
  // keeps that, double precision rounds it away to 0.5, which goes to 0.
  const long double Weight = (0.5L + 0x1p-60L) / 10;
  struct TCase {
    const char* Name;
    uint16_t Word;
  };
  const TCase Cases[] = {
      {"host default", HostWord}, {"round down", 0x077F},       {"round up", 0x0B7F},
      {"chop", 0x0F7F},           {"double precision", 0x027F}, {"single precision, chop", 0x0C7F},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    SetControlWord(Case.Word);
    const int32_t Results[] = {RoundHalfEven(2.5L),        RoundHalfEven(-2.5L),
                               RoundHalfEven(2.7L),        RoundHalfEven(-0.7L),
                               AdvancedOverall(Weight, 0), OverallValue(1000, Weight, 0),
                               FileProgressPerMille(2, 3)};
    const uint16_t After = ControlWord();
    SetControlWord(DefaultWord);
    EXPECT_EQ(After, Defined(Case.Word));
    EXPECT_EQ(Results[0], 2);
    EXPECT_EQ(Results[1], -2);
    EXPECT_EQ(Results[2], 3);
    EXPECT_EQ(Results[3], -1);
    EXPECT_EQ(Results[4], 1);
    EXPECT_EQ(Results[5], 1);
    EXPECT_EQ(Results[6], 667);
  }
}

TEST(Progress, RestoreAndEnterHandTheUnitBackAndForth) {
  uint16_t Words[6];
  uint16_t FlagsAfterRestore;
  SetControlWord(HostWord);
  {
    TFpuScope Scope;
    Words[0] = ControlWord();
    // A masked invalid operation of the library's own leaves its flag.
    volatile long double Zero = 0;
    const long double Invalid = Zero / Zero;
    (void)Invalid;
    Scope.Restore();
    Words[1] = ControlWord();
    FlagsAfterRestore = PendingFlags();
    WaitForFpu();
    Scope.Restore();
    Words[2] = ControlWord();
    // The callback changes the rounding; that is the host's business.
    SetControlWord(0x1732);
    Scope.Enter();
    Words[3] = ControlWord();
    Scope.Enter();
    Words[4] = ControlWord();
  }
  Words[5] = ControlWord();
  SetControlWord(DefaultWord);

  EXPECT_EQ(Words[0], Defined(DefaultWord));
  EXPECT_EQ(Words[1], Defined(HostWord));
  EXPECT_EQ(FlagsAfterRestore, 0);
  EXPECT_EQ(Words[2], Defined(HostWord));
  EXPECT_EQ(Words[3], Defined(DefaultWord));
  EXPECT_EQ(Words[4], Defined(DefaultWord));
  EXPECT_EQ(Words[5], Defined(0x1732));
}

TEST(Progress, NestedScopesRestoreInTurn) {
  uint16_t Words[3];
  SetControlWord(HostWord);
  {
    TFpuScope Outer;
    {
      TFpuScope Inner;
      Inner.Restore();
      Words[0] = ControlWord();
    }
    Words[1] = ControlWord();
  }
  Words[2] = ControlWord();
  SetControlWord(DefaultWord);
  EXPECT_EQ(Words[0], Defined(DefaultWord));  // the inner scope's host is the outer scope
  EXPECT_EQ(Words[1], Defined(DefaultWord));
  EXPECT_EQ(Words[2], Defined(HostWord));
}
