#pragma once
// What a process holds, for tests that repeat a call many times and expect
// nothing to pile up. Wine reports neither PrivateUsage (it stays 0) nor the
// handle count (GetProcessHandleCount answers 0), so each figure has a
// stand-in that Wine does report:
// - private bytes: PagefileUsage, which Windows defines as the same commit
//   charge and Wine fills;
// - peak private bytes: the peak working set. Wine keeps no peak of the
//   commit charge (PeakPagefileUsage follows PagefileUsage), but the peak
//   working set is the process's resident high-water mark, and memory that
//   a call fills is resident;
// - the handle count: the handle values whose flags can be read
//   (CountOpenHandles);
// - handles: the value of the next handle the process is given. Handle
//   tables hand out the lowest free slot, so a handle left open anywhere
//   moves that value up for good.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <cstdint>

struct TResourceSnapshot {
  uint64_t PrivateBytes = 0;
  uint64_t WorkingSet = 0;
  uint64_t PeakWorkingSet = 0;  // the most the process has ever held
  uintptr_t NextHandle = 0;
};

// The handles this process holds, counted one handle value at a time: a
// value is a handle when its flags can be read. Handle tables hand out the
// lowest free slot, so a test program's handles all lie far below the end
// of the range scanned. (The system's handle table would give the count in
// one query, but under Wine 8 that query crashes the server when processes
// come and go meanwhile.)
inline DWORD CountOpenHandles() {
  constexpr uintptr_t kScanEnd = 0x4000;
  DWORD Count = 0;
  for (uintptr_t Value = 4; Value < kScanEnd; Value += 4) {
    DWORD Flags = 0;
    if (GetHandleInformation(reinterpret_cast<HANDLE>(Value), &Flags)) ++Count;
  }
  return Count;
}

// The process's handle count: the platform's, or where that answers 0, as
// under Wine, the count of CountOpenHandles. Taken apart from the snapshot,
// which tests take often, since the count costs thousands of queries.
inline DWORD HandleCount() {
  DWORD Count = 0;
  if (!GetProcessHandleCount(GetCurrentProcess(), &Count) || Count == 0) Count = CountOpenHandles();
  return Count;
}

inline TResourceSnapshot TakeResourceSnapshot() {
  TResourceSnapshot S;
  PROCESS_MEMORY_COUNTERS_EX Counters{};
  Counters.cb = sizeof(Counters);
  if (GetProcessMemoryInfo(GetCurrentProcess(),
                           reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&Counters),
                           sizeof(Counters))) {
    S.PrivateBytes = Counters.PrivateUsage != 0 ? Counters.PrivateUsage : Counters.PagefileUsage;
    S.WorkingSet = Counters.WorkingSetSize;
    S.PeakWorkingSet = Counters.PeakWorkingSetSize;
  }
  HANDLE Probe = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  S.NextHandle = reinterpret_cast<uintptr_t>(Probe);
  if (Probe != nullptr) {
    CloseHandle(Probe);
  }
  return S;
}

// True when the next handle value is Expected again, waiting up to a second
// for it. Under Wine a handle has been seen to stay taken for a moment after
// the tests' own helpers started Unix programs; a handle that the library
// left open never goes.
inline bool NextHandleSettlesAt(uintptr_t Expected) {
  for (int Tries = 0; Tries < 50; ++Tries) {
    if (TakeResourceSnapshot().NextHandle == Expected) return true;
    Sleep(20);
  }
  return false;
}
