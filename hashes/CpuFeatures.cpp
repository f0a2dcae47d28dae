#include "CpuFeatures.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

// Bits of the CPUID words (Intel SDM vol. 2A, CPUID) and of XCR0.
constexpr uint32_t Leaf1EdxSse2 = 1u << 26;
constexpr uint32_t Leaf1EcxSsse3 = 1u << 9;
constexpr uint32_t Leaf1EcxSse41 = 1u << 19;
constexpr uint32_t Leaf1EcxOsxsave = 1u << 27;
constexpr uint32_t Leaf1EcxAvx = 1u << 28;
constexpr uint32_t Leaf7EbxAvx2 = 1u << 5;
constexpr uint32_t Leaf7EbxBmi2 = 1u << 8;
constexpr uint32_t Leaf7EbxAvx512F = 1u << 16;
constexpr uint32_t Leaf7EbxSha = 1u << 29;
constexpr uint32_t Leaf7EbxAvx512VL = 1u << 31;
constexpr uint64_t Xcr0SseYmm = 0x06;     // XMM and the upper halves of YMM
constexpr uint64_t Xcr0OpmaskZmm = 0xe0;  // opmask, ZMM0-15 upper halves, ZMM16-31

TCpuIdWords ReadCpuIdWords() {
  TCpuIdWords Words{};
#if defined(__i386__) || defined(__x86_64__)
  // On i386 this also tests the EFLAGS.ID bit, so a CPU without CPUID gives 0.
  Words.MaxLeaf = __get_cpuid_max(0, nullptr);
  unsigned Eax, Ebx, Ecx, Edx;
  if (Words.MaxLeaf >= 1) {
    __cpuid(1, Eax, Ebx, Ecx, Edx);
    Words.Leaf1Ecx = Ecx;
    Words.Leaf1Edx = Edx;
  }
  if (Words.MaxLeaf >= 7) {
    __cpuid_count(7, 0, Eax, Ebx, Ecx, Edx);
    Words.Leaf7Ebx = Ebx;
  }
  if (Words.Leaf1Ecx & Leaf1EcxOsxsave) {
    // XGETBV faults unless the OS has set CR4.OSXSAVE, which is what the
    // OSXSAVE bit reports; spelled as bytes so that no -mxsave is needed.
    uint32_t Lo, Hi;
    asm volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(Lo), "=d"(Hi) : "c"(0));
    Words.Xcr0 = (uint64_t(Hi) << 32) | Lo;
  }
#endif
  return Words;
}

// Detection has not run yet while this bit is set; no real feature uses it.
constexpr uint32_t NotDetected = 1u << 31;

uint32_t Detected = NotDetected;
uint32_t AllowedFeatures = ~0u;

}  // namespace

uint32_t DecodeCpuFeatures(const TCpuIdWords& Words) {
  uint32_t Features = 0;
  if (Words.MaxLeaf < 1) return Features;
  if (Words.Leaf1Edx & Leaf1EdxSse2) Features |= CpuFeature::SSE2;
  if (Words.Leaf1Ecx & Leaf1EcxSsse3) Features |= CpuFeature::SSSE3;
  if (Words.Leaf1Ecx & Leaf1EcxSse41) Features |= CpuFeature::SSE41;
  const uint32_t Leaf7 = Words.MaxLeaf >= 7 ? Words.Leaf7Ebx : 0;
  if (Leaf7 & Leaf7EbxSha) Features |= CpuFeature::SHA;
  if (Leaf7 & Leaf7EbxBmi2) Features |= CpuFeature::BMI2;  // general registers only

  // Without OSXSAVE, XCR0 was not read and tells nothing: no AVX at all.
  const bool OsSavesYmm =
      (Words.Leaf1Ecx & Leaf1EcxOsxsave) && (Words.Xcr0 & Xcr0SseYmm) == Xcr0SseYmm;
  if (!OsSavesYmm || !(Words.Leaf1Ecx & Leaf1EcxAvx)) return Features;
  Features |= CpuFeature::AVX;
  if (Leaf7 & Leaf7EbxAvx2) Features |= CpuFeature::AVX2;
  const bool OsSavesZmm = (Words.Xcr0 & Xcr0OpmaskZmm) == Xcr0OpmaskZmm;
  if (OsSavesZmm && (Leaf7 & Leaf7EbxAvx512F) && (Leaf7 & Leaf7EbxAvx512VL)) {
    Features |= CpuFeature::AVX512VL;
  }
  return Features;
}

namespace {

// The CPU's own word, read once. A second thread racing here (a worker that
// reads ahead) would store the same value.
uint32_t DetectedFeatures() {
  if (Detected & NotDetected) Detected = DecodeCpuFeatures(ReadCpuIdWords());
  return Detected;
}

}  // namespace

uint32_t CpuFeatures() { return DetectedFeatures() & AllowedFeatures; }

void MaskCpuFeatures(uint32_t Allowed) { AllowedFeatures = Allowed; }

void ClearUpperVectorState() {
  // The CPU's own word, not the masked one: VZEROUPPER runs wherever the CPU
  // and OS have AVX, whatever path a test has made the dispatch choose.
  if (DetectedFeatures() & CpuFeature::AVX) asm volatile("vzeroupper");
}
