#pragma once
// The few synchronisation objects that the read-ahead workers need, on the
// calls that every Windows has (no slim locks or condition variables, which
// a host on an older system could not load the library with).
#include "WinApi.h"

// A critical section, held by TLockHold for one scope.
class TLock {
 public:
  TLock() { InitializeCriticalSection(&fSection); }
  ~TLock() { DeleteCriticalSection(&fSection); }
  TLock(const TLock&) = delete;
  TLock& operator=(const TLock&) = delete;
  void Enter() { EnterCriticalSection(&fSection); }
  void Leave() { LeaveCriticalSection(&fSection); }

 private:
  CRITICAL_SECTION fSection;
};

class TLockHold {
 public:
  explicit TLockHold(TLock& Lock) : fLock(Lock) { fLock.Enter(); }
  ~TLockHold() { fLock.Leave(); }
  TLockHold(const TLockHold&) = delete;
  TLockHold& operator=(const TLockHold&) = delete;

 private:
  TLock& fLock;
};

// A kernel semaphore that wakes as many waiters as it is given (an
// auto-reset event is the one-waiter case). Closed on every path; a
// semaphore that cannot be made leaves Valid() false.
class TWakeUp {
 public:
  TWakeUp() : fHandle(CreateSemaphoreW(nullptr, 0, 0x7FFFFFFF, nullptr)) {}
  ~TWakeUp() {
    if (fHandle != nullptr) CloseHandle(fHandle);
  }
  TWakeUp(const TWakeUp&) = delete;
  TWakeUp& operator=(const TWakeUp&) = delete;
  bool Valid() const { return fHandle != nullptr; }
  void Wake(LONG Count) {
    if (Count > 0) ReleaseSemaphore(fHandle, Count, nullptr);
  }
  void Wait() { WaitForSingleObject(fHandle, INFINITE); }

 private:
  HANDLE fHandle;
};
