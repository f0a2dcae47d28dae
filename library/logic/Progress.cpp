#include "Progress.h"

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

// Pins a value to memory at this point of the instruction stream, so that
// arithmetic on it cannot be scheduled ahead of the scope's fldcw.
template <typename T>
void Pin(T& Value) {
  asm volatile("" : "+m"(Value));
}

}  // namespace

TFpuScope::TFpuScope() : fSaved(StoreControlWord()) { LoadControlWord(LibraryControlWord); }

TFpuScope::~TFpuScope() {
  if (fEntered) {
    LoadControlWord(fSaved);
  }
}

void TFpuScope::Restore() {
  if (fEntered) {
    LoadControlWord(fSaved);
    fEntered = false;
  }
}

// The host's word is taken again here: a callback may have changed it on
// purpose, and the host should get back what it had when it called us last.
void TFpuScope::Enter() {
  if (!fEntered) {
    fSaved = StoreControlWord();
    LoadControlWord(LibraryControlWord);
    fEntered = true;
  }
}

int32_t RoundHalfEven(long double Value) {
  TFpuScope Scope;
  Pin(Value);
  int32_t Result;
  // fistp rounds with the control word's mode (nearest, halves to even) and
  // stores the integer indefinite, INT32_MIN, for NaN, infinities and values
  // outside the 32-bit range; the invalid operation it signals is masked.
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
  return RoundHalfEven(Ratio * 1000);
}

int32_t OverallValue(int32_t FileProgress, long double Weight, int32_t Overall) {
  TFpuScope Scope;
  Pin(FileProgress);
  Pin(Weight);
  Pin(Overall);
  return RoundHalfEven((FileProgress * Weight) / 100 + Overall);
}

int32_t AdvancedOverall(long double Weight, int32_t Overall) {
  TFpuScope Scope;
  Pin(Weight);
  Pin(Overall);
  return RoundHalfEven(Weight * 10 + Overall);
}
