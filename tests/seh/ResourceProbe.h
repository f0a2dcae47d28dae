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
  DWORD HandleCount = 0;        // 0 where the platform does not report it
  uintptr_t NextHandle = 0;
};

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
  if (!GetProcessHandleCount(GetCurrentProcess(), &S.HandleCount)) {
    S.HandleCount = 0;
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
