#pragma once
// The tests' own catcher of structured exceptions, standing for the host's
// try ... except: a frame of its own on fs:[0] and the run-time's
// setjmp/longjmp, which unwinds structured-exception frames itself. It is
// deliberately built another way than the library's guard.
#include <cstdint>

#include "SehGuard.h"

struct TCatch {
  bool Caught = false;
  TCapturedException Seen;           // the record as the catcher's handler saw it
  bool ContinueContinuable = false;  // answer "continue execution" when allowed
  int Continued = 0;
};

// Runs Fn(Arg) under the catcher; what it caught is in C afterwards. The
// frames between the catcher and the raise are left without their
// destructors, as a host's handler leaves them: Fn must own nothing.
void CatchStructured(void (*Fn)(void*), void* Arg, TCatch& C);

// The same for a callable.
template <class TBody>
TCatch Catching(TBody& Body) {
  TCatch C;
  CatchStructured([](void* Arg) { (*static_cast<TBody*>(Arg))(); }, &Body, C);
  return C;
}

// The head of the thread's structured-exception chain (fs:[0]).
void* ChainHead();
void SetChainHead(void* Head);
