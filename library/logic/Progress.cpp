#include "Progress.h"

#include <cstdint>

namespace {

// Extended precision, round to nearest, every exception masked.
constexpr uint16_t LibraryControlWord = 0x037F;

uint16_t StoreControlWord() {
  uint16_t Word;
  asm volatile("fnstcw %0" : "=m"(Word) : : "memory");
  return Word;
}

// The flags are cleared before the new word is loaded: a flag left pending
// under a word that unmasks it would fire at the next x87 instruction, which
// would be the host's.
void LoadControlWord(uint16_t Word) {
  asm volatile(
      "fnclex\n\t"
      "fldcw %0"
      :
      : "m"(Word)
      : "memory");
}

#if defined(__x86_64__)
// Every exception masked, round to nearest, no flag raised, denormals kept.
constexpr uint32_t LibraryMxcsr = 0x1F80;

uint32_t StoreMxcsr() {
  uint32_t Value;
  asm volatile("stmxcsr %0" : "=m"(Value) : : "memory");
  return Value;
}

// Loading the register sets its flags too: the host's come back as they were.
void LoadMxcsr(uint32_t Value) { asm volatile("ldmxcsr %0" : : "m"(Value) : "memory"); }
#endif

// Pins a value to memory at this point of the instruction stream, so that
// arithmetic on it cannot be scheduled ahead of the scope's fldcw.
template <typename T>
void Pin(T& Value) {
  asm volatile("" : "+m"(Value));
}

// Beyond this size every figure of a weight lies outside the 32-bit range
// whatever the file progress (from 1 per mille on) and P, so that holding a
// weight to it changes no figure. It keeps infinities out of the
// arithmetic, where nothing read times an infinite weight would be NaN
// instead of no share.
constexpr long double kWeightLimit = 1e15L;

// The weight the arithmetic works with; called inside the library's scope.
long double UsableWeight(long double Weight) {
  if (Weight != Weight) return 0;  // NaN: no share
  if (Weight > kWeightLimit) return kWeightLimit;
  if (Weight < -kWeightLimit) return -kWeightLimit;
  return Weight;
}

}  // namespace

TFpuScope::TFpuScope() : fSaved(StoreControlWord()) {
  LoadControlWord(LibraryControlWord);
#if defined(__x86_64__)
  fSavedMxcsr = StoreMxcsr();
  LoadMxcsr(LibraryMxcsr);
#endif
}

TFpuScope::~TFpuScope() { Restore(); }

void TFpuScope::Restore() {
  if (fEntered) {
    LoadControlWord(fSaved);
#if defined(__x86_64__)
    LoadMxcsr(fSavedMxcsr);
#endif
    fEntered = false;
  }
}

// The host's words are taken again here: a callback may have changed them on
// purpose, and the host should get back what it had when it called us last.
void TFpuScope::Enter() {
  if (!fEntered) {
    fSaved = StoreControlWord();
    LoadControlWord(LibraryControlWord);
#if defined(__x86_64__)
    fSavedMxcsr = StoreMxcsr();
    LoadMxcsr(LibraryMxcsr);
#endif
    fEntered = true;
  }
}

int32_t RoundHalfEven(long double Value) {
  TFpuScope Scope;
  Pin(Value);
  // fistp would store the integer indefinite, INT32_MIN, for NaN and for
  // every value outside the 32-bit range, the largest ones included.
  if (Value != Value) return 0;
  if (Value >= 2147483647.5L) return INT32_MAX;  // rounds to 2^31 or beyond
  if (Value < -2147483648.5L) return INT32_MIN;
  int32_t Result;
  // fistp rounds with the control word's mode: nearest, halves to even.
  asm volatile("fistpl %0" : "=m"(Result) : "t"(Value) : "st", "memory");
  return Result;
}

int32_t FileProgressPerMille(uint64_t Done, uint64_t Size) {
  if (Size == 0) {
    return 1000;
  }
  TFpuScope Scope;
  Pin(Done);
  Pin(Size);
  const long double Ratio = static_cast<long double>(Done) / static_cast<long double>(Size);
  // More read than the file's size now says: another program cut the file
  // short while it was read. The progress within a file ends at a whole.
  const int32_t PerMille = RoundHalfEven(Ratio * 1000);
  return PerMille > 1000 ? 1000 : PerMille;
}

int32_t OverallValue(int32_t FileProgress, long double Weight, int32_t Overall) {
  TFpuScope Scope;
  Pin(FileProgress);
  Pin(Weight);
  Pin(Overall);
  return RoundHalfEven((FileProgress * UsableWeight(Weight)) / 100 + Overall);
}

int32_t AdvancedOverall(long double Weight, int32_t Overall) {
  TFpuScope Scope;
  Pin(Weight);
  Pin(Overall);
  return RoundHalfEven(UsableWeight(Weight) * 10 + Overall);
}
