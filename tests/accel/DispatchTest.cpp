// The choice of block path: the fastest one the CPU runs, no forcing of a
// path it cannot run, a fall-back when features are masked out, and the
// reading of CPUID and XCR0 into the feature word.

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>

#include "BlockFunctions.h"
#include "CpuFeatures.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

using namespace CpuFeature;

const THashAlgo Algos[] = {THashAlgo::MD5, THashAlgo::SHA1, THashAlgo::SHA256, THashAlgo::SHA512};

bool IsSupported(THashAlgo Algo, const char* Name) {
  for (const TBlockPath& Path : BlockPaths(Algo)) {
    if (std::strcmp(Path.Name, Name) == 0) return Path.Supported;
  }
  return false;
}

// Each test starts and ends with the real features and the automatic choice.
class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override { Restore(); }
  void TearDown() override { Restore(); }
  static void Restore() {
    MaskCpuFeatures(~0u);
    for (THashAlgo Algo : Algos) ForceBlockPath(Algo, nullptr);
  }
};

TEST_F(Dispatch, PicksTheFirstSupportedPathAndEndsWithThePortableOne) {
  for (THashAlgo Algo : Algos) {
    const std::vector<TBlockPath> Paths = BlockPaths(Algo);
    ASSERT_FALSE(Paths.empty());
    EXPECT_STREQ(Paths.back().Name, "portable");
    EXPECT_TRUE(Paths.back().Supported);
    const char* First = nullptr;
    for (const TBlockPath& Path : Paths) {
      if (Path.Supported && First == nullptr) First = Path.Name;
    }
    EXPECT_STREQ(ActiveBlockPath(Algo), First);
  }
}

#if defined(__i386__) || defined(__x86_64__)
// Read here straight from CPUID, apart from the library's own reading.
TEST_F(Dispatch, UsesTheShaExtensionsWhenCpuIdShowsThem) {
  unsigned Eax, Ebx, Ecx, Edx;
  if (__get_cpuid_max(0, nullptr) < 7) GTEST_SKIP() << "no CPUID leaf 7";
  __cpuid(1, Eax, Ebx, Ecx, Edx);
  const bool Sse41 = Ecx & (1u << 19);
  __cpuid_count(7, 0, Eax, Ebx, Ecx, Edx);
  const bool Sha = Ebx & (1u << 29);
  if (Sha && Sse41) {
    EXPECT_STREQ(ActiveBlockPath(THashAlgo::SHA1), "shani");
    EXPECT_STREQ(ActiveBlockPath(THashAlgo::SHA256), "shani");
  } else {
    EXPECT_STRNE(ActiveBlockPath(THashAlgo::SHA1), "shani");
    EXPECT_STRNE(ActiveBlockPath(THashAlgo::SHA256), "shani");
  }
}
#endif

TEST_F(Dispatch, RefusesUnknownPathsAndPathsTheCpuCannotRun) {
  const std::string Before = ActiveBlockPath(THashAlgo::SHA256);
  EXPECT_FALSE(ForceBlockPath(THashAlgo::SHA256, "nonesuch"));
  EXPECT_FALSE(ForceBlockPath(THashAlgo::MD5, "shani"));
  MaskCpuFeatures(~SHA);
  EXPECT_FALSE(IsSupported(THashAlgo::SHA256, "shani"));
  EXPECT_FALSE(ForceBlockPath(THashAlgo::SHA256, "shani"));
  EXPECT_EQ(ActiveBlockPath(THashAlgo::SHA256), Before) << "a refused path changed the choice";
  EXPECT_TRUE(ForceBlockPath(THashAlgo::SHA256, "portable"));
  EXPECT_STREQ(ActiveBlockPath(THashAlgo::SHA256), "portable");
}

struct TFallBack {
  uint32_t MaskedOut;
  THashAlgo Algo;
  const char* Want;
};

// Each case needs the CPU to run its expected path; the cases whose path the
// CPU lacks are left out, and the test then says how many it checked.
const TFallBack FallBacks[] = {
    {SHA | SSSE3 | AVX, THashAlgo::SHA1, "portable"},
    {SHA | BMI2, THashAlgo::SHA1, "ssse3"},
    {SHA | AVX, THashAlgo::SHA1, "ssse3"},  // an OS that does not save YMM
    {SHA | SSSE3 | AVX, THashAlgo::SHA256, "portable"},
    {SSE41 | SSSE3 | AVX, THashAlgo::SHA256, "portable"},
    {SHA | AVX, THashAlgo::SHA256, "ssse3"},  // an OS that does not save YMM
    {SHA | BMI2, THashAlgo::SHA256, "ssse3"},
#if defined(__x86_64__)
    {SHA, THashAlgo::SHA1, "avx2-bmi2"},
    {SHA | AVX2, THashAlgo::SHA1, "avx-bmi2"},
    {SHA, THashAlgo::SHA256, "avx512-bmi2"},
    {SHA | AVX512VL, THashAlgo::SHA256, "avx2-bmi2"},
    {SSE41 | AVX512VL, THashAlgo::SHA256, "avx2-bmi2"},
    {SSSE3, THashAlgo::SHA512, "avx512-bmi2"},
    {SHA | AVX2, THashAlgo::SHA256, "ssse3"},
    {BMI2, THashAlgo::SHA512, "portable"},
    {AVX2, THashAlgo::SHA512, "portable"},
    {AVX, THashAlgo::SHA512, "portable"},  // an OS that does not save YMM
    {AVX512VL | SSSE3, THashAlgo::SHA512, "avx2-bmi2"},
#else
    {SHA, THashAlgo::SHA1, "avx-bmi2"},
    {SHA, THashAlgo::SHA256, "avx-bmi2"},
    {SSE41 | AVX2, THashAlgo::SHA256, "avx-bmi2"},
    {AVX512VL, THashAlgo::SHA512, "avx2"},
    {AVX512VL | AVX2, THashAlgo::SHA512, "ssse3"},
    {AVX, THashAlgo::SHA512, "ssse3"},  // an OS that does not save YMM
    {AVX512VL | AVX2 | SSSE3, THashAlgo::SHA512, "portable"},
#endif
    {AVX512VL | AVX2 | AVX, THashAlgo::SHA1, "shani"},
};

// The block computed through the pointer after the fall-back, against the
// portable rounds: the pointer really moved to a working path.
bool ResultMatchesPortable(THashAlgo Algo) {
  uint8_t Block[128];
  for (int i = 0; i < 128; ++i) Block[i] = static_cast<uint8_t>(i * 7 + 1);
  uint32_t S32[8] = {1, 2, 3, 4, 5, 6, 7, 8}, P32[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  uint64_t S64[8] = {1, 2, 3, 4, 5, 6, 7, 8}, P64[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  switch (Algo) {
    case THashAlgo::MD5:
      Md5Block(S32, Block);
      Md5BlockPortable(P32, Block);
      break;
    case THashAlgo::SHA1:
      Sha1Block(S32, Block);
      Sha1BlockPortable(P32, Block);
      break;
    case THashAlgo::SHA256:
      Sha256Block(S32, Block);
      Sha256BlockPortable(P32, Block);
      break;
    case THashAlgo::SHA512:
    case THashAlgo::SHA384:  // on the same paths
      Sha512Block(S64, Block);
      Sha512BlockPortable(P64, Block);
      break;
  }
  return std::memcmp(S32, P32, sizeof(S32)) == 0 && std::memcmp(S64, P64, sizeof(S64)) == 0;
}

TEST_F(Dispatch, MaskedFeaturesMakeTheChoiceFallBack) {
  int Checked = 0;
  for (const TFallBack& Case : FallBacks) {
    SCOPED_TRACE(std::string("expecting ") + Case.Want);
    Restore();
    if (!IsSupported(Case.Algo, Case.Want)) continue;
    ++Checked;
    MaskCpuFeatures(~Case.MaskedOut);
    ASSERT_TRUE(ForceBlockPath(Case.Algo, nullptr));
    EXPECT_STREQ(ActiveBlockPath(Case.Algo), Case.Want);
    EXPECT_TRUE(ResultMatchesPortable(Case.Algo));
  }
  if (Checked < static_cast<int>(std::size(FallBacks))) {
    GTEST_SKIP() << "this CPU runs the expected path of " << Checked << " cases only";
  }
}

// The choice is made on first use, by whatever calls the pointer first.
TEST_F(Dispatch, FirstBlockThroughThePointerResolvesIt) {
  MaskCpuFeatures(~(SHA | SSSE3 | AVX));
  ASSERT_TRUE(ForceBlockPath(THashAlgo::SHA256, nullptr));
  EXPECT_TRUE(ResultMatchesPortable(THashAlgo::SHA256));
  EXPECT_EQ(Sha256Block, &Sha256BlockPortable);
  EXPECT_STREQ(ActiveBlockPath(THashAlgo::SHA256), "portable");
}

struct TDecodeCase {
  const char* What;
  TCpuIdWords Words;
  uint32_t Want;
};

constexpr uint32_t Ecx1Base = (1u << 9) | (1u << 19);  // SSSE3, SSE4.1
constexpr uint32_t Osxsave = 1u << 27, Avx1 = 1u << 28;
constexpr uint32_t Edx1Sse2 = 1u << 26;
constexpr uint32_t Ebx7Sha = 1u << 29, Ebx7Avx2 = 1u << 5, Ebx7Bmi2 = 1u << 8;
constexpr uint32_t Ebx7Avx512 = (1u << 16) | (1u << 31);  // F, VL
constexpr uint32_t Base = SSE2 | SSSE3 | SSE41 | SHA;

const TDecodeCase DecodeCases[] = {
    {"everything, OS saves all",
     {7, Ecx1Base | Osxsave | Avx1, Edx1Sse2, Ebx7Sha | Ebx7Avx2 | Ebx7Avx512 | Ebx7Bmi2, 0xe7},
     Base | AVX | AVX2 | AVX512VL | BMI2},
    {"no OSXSAVE: XCR0 unread, BMI2 needs no OS state",
     {7, Ecx1Base | Avx1, Edx1Sse2, Ebx7Sha | Ebx7Avx2 | Ebx7Avx512 | Ebx7Bmi2, 0xe7},
     Base | BMI2},
    {"OS saves XMM only",
     {7, Ecx1Base | Osxsave | Avx1, Edx1Sse2, Ebx7Sha | Ebx7Avx2 | Ebx7Avx512, 0x03},
     Base},
    {"OS saves YMM, not ZMM",
     {7, Ecx1Base | Osxsave | Avx1, Edx1Sse2, Ebx7Sha | Ebx7Avx2 | Ebx7Avx512, 0x07},
     Base | AVX | AVX2},
    {"ZMM without opmask",
     {7, Ecx1Base | Osxsave | Avx1, Edx1Sse2, Ebx7Avx2 | Ebx7Avx512, 0xc7},
     SSE2 | SSSE3 | SSE41 | AVX | AVX2},
    {"AVX-512 F without VL",
     {7, Ecx1Base | Osxsave | Avx1, Edx1Sse2, Ebx7Avx2 | (1u << 16), 0xe7},
     SSE2 | SSSE3 | SSE41 | AVX | AVX2},
    {"AVX2 bit without AVX",
     {7, Ecx1Base | Osxsave, Edx1Sse2, Ebx7Avx2, 0x07},
     SSE2 | SSSE3 | SSE41},
    {"leaf 7 beyond the maximum",
     {6, Ecx1Base, Edx1Sse2, Ebx7Sha | Ebx7Avx2 | Ebx7Bmi2, 0},
     SSE2 | SSSE3 | SSE41},
    {"no CPUID", {0, Ecx1Base, Edx1Sse2, Ebx7Sha, 0}, 0},
};

TEST(CpuFeatureWord, VectorStatesCountOnlyWhenTheOsSavesThem) {
  for (const TDecodeCase& Case : DecodeCases) {
    EXPECT_EQ(DecodeCpuFeatures(Case.Words), Case.Want) << Case.What;
  }
}

}  // namespace
