// What the structured-exception guard costs: a guarded call that returns,
// next to the same call unguarded, and a full round of an exception raised
// in the callee, caught by the guard, turned into EHostException and raised
// again at the boundary. Prints figures; judges nothing.
//
//   wine build/<dir>/tests/seh/seh_guard_bench.exe
#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "SehGuard.h"
#include "StructuredCatch.h"

namespace {

volatile int Sink = 0;

void Work(void*) { Sink = Sink + 1; }

void Raise(void*) { RaiseException(0x0EEDFADE, EXCEPTION_NONCONTINUABLE, 0, nullptr); }

double Seconds(LARGE_INTEGER From, LARGE_INTEGER To) {
  LARGE_INTEGER Frequency;
  QueryPerformanceFrequency(&Frequency);
  return static_cast<double>(To.QuadPart - From.QuadPart) / static_cast<double>(Frequency.QuadPart);
}

template <class TBody>
double PerCall(int Count, TBody&& Body) {
  LARGE_INTEGER From, To;
  QueryPerformanceCounter(&From);
  for (int I = 0; I < Count; ++I) Body();
  QueryPerformanceCounter(&To);
  return Seconds(From, To) / Count;
}

int32_t FakeExport() {
  return RunAtBoundary(
      [] {
        auto Body = [] { Raise(nullptr); };
        CallGuarded(Body);
        return int32_t{0};
      },
      int32_t{-1});
}

}  // namespace

int main() {
  void (*volatile Fn)(void*) = Work;
  const int Calls = 10000000;
  const double Plain = PerCall(Calls, [&] { Fn(nullptr); });
  TCapturedException Out;
  const double Guarded = PerCall(Calls, [&] { GuardedCall(Fn, nullptr, Out); });
  std::printf("call that returns: %.1f ns unguarded, %.1f ns guarded (%d calls)\n", Plain * 1e9,
              Guarded * 1e9, Calls);

  const int Rounds = 20000;
  const double Caught = PerCall(Rounds, [&] { GuardedCall(Raise, nullptr, Out); });
  std::printf("exception caught by the guard: %.2f us (%d rounds)\n", Caught * 1e6, Rounds);
  auto Export = [] { FakeExport(); };
  const double Full = PerCall(Rounds, [&] { Catching(Export); });
  std::printf("raise, guard, C++ unwind, raise again, host handler: %.2f us (%d rounds)\n",
              Full * 1e6, Rounds);
  return 0;
}
