#pragma once
// The processor features the accelerated block functions rely on, read once
// with CPUID and kept in one word. The vector register states count only
// when the operating system saves them on a task switch (OSXSAVE, then
// XGETBV), so a CPU with AVX2 under an OS that does not save YMM reports no
// AVX2. Tests can mask the word to make the dispatch choose as it would on a
// lesser CPU.

#include <cstdint>

namespace CpuFeature {
inline constexpr uint32_t SSE2 = 1u << 0;
inline constexpr uint32_t SSSE3 = 1u << 1;
inline constexpr uint32_t SSE41 = 1u << 2;
inline constexpr uint32_t SHA = 1u << 3;       // SHA-1 and SHA-256 instructions
inline constexpr uint32_t AVX = 1u << 4;       // with YMM state saved by the OS
inline constexpr uint32_t AVX2 = 1u << 5;      // with YMM state saved by the OS
inline constexpr uint32_t AVX512VL = 1u << 6;  // F and VL, with opmask and ZMM state saved
inline constexpr uint32_t BMI2 = 1u << 7;      // RORX and the other flagless shifts
}  // namespace CpuFeature

// The raw words the decision is made from.
struct TCpuIdWords {
  uint32_t MaxLeaf;   // CPUID leaf 0, EAX (0 when CPUID is missing)
  uint32_t Leaf1Ecx;  // CPUID leaf 1
  uint32_t Leaf1Edx;
  uint32_t Leaf7Ebx;  // CPUID leaf 7, sub-leaf 0
  uint64_t Xcr0;      // XGETBV(0), read only when OSXSAVE is set
};

// The feature word for the given CPUID and XCR0 contents.
uint32_t DecodeCpuFeatures(const TCpuIdWords& Words);

// The features of the running CPU and OS, detected on the first call, less
// whatever a test has masked out.
uint32_t CpuFeatures();

// Test hook: from now on CpuFeatures() reports only the features in Allowed
// (it never adds one the CPU lacks); ~0u undoes the mask. The dispatch reads
// the word when it resolves, so a test re-resolves with ForceBlockPath(Algo,
// nullptr) after changing the mask.
void MaskCpuFeatures(uint32_t Allowed);
