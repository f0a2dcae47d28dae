#pragma once
// Calls into the host's script functions with its register convention:
// context in EAX, then EDX and ECX, the other arguments on the stack in list
// order (the last nearest the return address), the callee pops them, the
// answer in AL (non-zero: go on). An extended float takes a 12-byte slot
// whose two padding bytes are zero.
#include <cstdint>

struct TCallbackPair {
  void* Code;
  void* Context;
};

// Check progress callback of CheckFileHash:
// (Name in EDX, OverallProgress in ECX, FileSize 12-byte slot, FileProgress).
bool CallCheckProgress(const TCallbackPair& Callback, const char* Name, int32_t OverallProgress,
                       long double FileSize, int32_t FileProgress);

// List progress callback of CheckHashesFromFile: (Name in EDX, FileProgress
// in ECX, FileSize 12-byte slot, TotalFiles, FilesDone, Status).
bool CallListProgress(const TCallbackPair& Callback, const char* Name, int32_t FileProgress,
                      long double FileSize, int32_t TotalFiles, int32_t FilesDone, int32_t Status);
