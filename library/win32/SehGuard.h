#pragma once
// Structured exceptions that the host raises inside its callbacks, and the
// failures without a result code, at the export boundary.
//
// GCC's i686 code registers no structured-exception frames, and GCC's
// x86-64 code, whose frames are in the unwind tables, lets an exception that
// is not a C++ one pass them by: either way an exception raised by the
// host's script code would unwind straight past the library's frames, no
// destructor would run, the file would stay locked. The library therefore
// has a frame of its own around every call into the host.
// On the first (search) pass its handler copies the exception record, unwinds
// the frames inside the callback (their termination handlers run) and
// resumes in the library, which throws EHostException from the call site.
// Ordinary C++ unwinding then releases everything, and the export's
// boundary raises the copied exception again, unchanged, for the host.
#include <cstdint>

// EXCEPTION_MAXIMUM_PARAMETERS of the platform.
inline constexpr uint32_t kMaxExceptionParameters = 15;

// A copy of the parts of an EXCEPTION_RECORD that a handler looks at.
struct TCapturedException {
  uint32_t Code = 0;
  uint32_t Flags = 0;
  uint32_t ParameterCount = 0;  // at most kMaxExceptionParameters
  uintptr_t Parameters[kMaxExceptionParameters] = {};
};

using TGuardedFn = void (*)(void* Arg);

// Runs Fn(Arg) inside the library's own structured-exception frame. Answers
// true when Fn returned. Answers false when a structured exception left Fn:
// Out then holds its record, every frame registered inside Fn has been
// unwound, the x87 unit is empty under the control word and MXCSR it had
// before the call, and the direction flag is clear. Fn must not let a C++
// exception escape; the trampoline of CallGuarded makes that so.
bool GuardedCall(TGuardedFn Fn, void* Arg, TCapturedException& Out) noexcept;

// A structured exception caught where the library called the host. Not
// derived from std::exception: only the export boundary may stop it.
class EHostException {
 public:
  explicit EHostException(const TCapturedException& Record) : fRecord(Record) {}
  const TCapturedException& Record() const { return fRecord; }

 private:
  TCapturedException fRecord;
};

// Runs Body() under GuardedCall; a structured exception becomes
// EHostException, thrown from here, in C++ code.
template <class TBody>
void CallGuarded(TBody& Body) {
  TCapturedException Captured;
  auto Trampoline = [](void* Arg) noexcept { (*static_cast<TBody*>(Arg))(); };
  if (!GuardedCall(Trampoline, &Body, Captured)) {
    throw EHostException(Captured);
  }
}

// Called inside a catch handler: the structured exception that the pending
// C++ exception stands for. EHostException gives its own record;
// ELibraryFailure its code with the Windows error as parameter 0;
// std::bad_alloc kFailureOutOfMemory; anything else kFailureInternal. The
// library's own codes are marked noncontinuable.
TCapturedException CaptureCurrentFailure() noexcept;

// Raises Record as a structured exception: the same code, parameters and
// noncontinuable flag (the only flag a raise can carry). Returns only when a
// handler chose to continue after a continuable exception.
void RaiseCaptured(const TCapturedException& Record) noexcept;

// The body of an export: runs Body() and answers its result. A C++ exception
// leaving Body (its destructors have run by then) is captured, the catch is
// left, and only then is the failure raised as a structured exception, so no
// C++ exception is ever in flight while the host unwinds. If a handler
// continues after the raise, the export answers IfResumed.
template <class TResult, class TBody>
TResult RunAtBoundary(TBody&& Body, TResult IfResumed) noexcept {
  TCapturedException Failure;
  try {
    return Body();
  } catch (...) {
    Failure = CaptureCurrentFailure();
  }
  RaiseCaptured(Failure);
  return IfResumed;
}

// The same for an export without a result.
template <class TBody>
void RunAtBoundary(TBody&& Body) noexcept {
  TCapturedException Failure;
  try {
    Body();
    return;
  } catch (...) {
    Failure = CaptureCurrentFailure();
  }
  RaiseCaptured(Failure);
}
