#pragma once
// Progress arithmetic in per mille. It runs on the x87 unit in extended
// precision with rounding to nearest, halves to even, under the library's
// own control word (TFpuScope), whatever the host has set.
#include <cstdint>

// Puts the x87 control word 0x037F in force (all exceptions masked, extended
// precision, round to nearest) and restores the caller's word when it ends.
// Clears pending exception flags on both edges, so nothing the library
// computes can raise in the host. In x86-64 code, whose floating-point unit
// is SSE and whose host unmasks exceptions in MXCSR as well, it does the
// same with MXCSR: 0x1F80 (all masked, round to nearest, no flags) while
// the library runs, the host's register, flags included, given back.
// Restore() gives the host its words back early, before a callback; Enter()
// takes the library's again after it, keeping the words the host has then
// as the ones to give back. Each is a no-op when the scope is already in
// that state.
class TFpuScope {
 public:
  TFpuScope();
  ~TFpuScope();
  TFpuScope(const TFpuScope&) = delete;
  TFpuScope& operator=(const TFpuScope&) = delete;
  void Restore();
  void Enter();

 private:
  uint16_t fSaved;
#if defined(__x86_64__)
  uint32_t fSavedMxcsr;
#endif
  bool fEntered = true;
};

// Round to nearest, halves to even. A value beyond the signed 32-bit range
// saturates at its end (INT32_MAX, INT32_MIN), so that every figure handed
// to a host means what it says and a series that ran past 1000 still ends;
// NaN gives 0.
int32_t RoundHalfEven(long double Value);

// File progress: 1000 when Size is 0, otherwise Round(Done / Size * 1000),
// and never more than 1000 (a file cut short while it is read).
int32_t FileProgressPerMille(uint64_t Done, uint64_t Size);
// CheckFileHash's overall value V = Round((F * Weight) / 100 + P), and the
// advance of the overall progress, Round(Weight * 10 + P). A NaN weight has
// no share (it counts as 0); a weight so large that its figures leave the
// 32-bit range gives saturated figures, an infinite one included.
int32_t OverallValue(int32_t FileProgress, long double Weight, int32_t Overall);
int32_t AdvancedOverall(long double Weight, int32_t Overall);
