#pragma once
// Calls into the host's script functions with its convention. 32-bit x86:
// the host's register convention, context in EAX, then EDX and ECX, the
// other arguments on the stack in list order (the last nearest the return
// address), the callee pops them, the answer in AL (non-zero: go on); an
// extended float takes a 12-byte slot whose two padding bytes are zero.
// x86-64: the x64 convention with the context as the first argument, sizes
// as doubles (the 64-bit host's Extended), the answer in AL.
//
// The host's own floating-point control (the x87 control word, and MXCSR
// in x86-64 code) is in force exactly while its code runs: Fpu, the
// export's scope, gives it back before the call and takes the library's
// again after the callback has returned, so that none of the library's
// arithmetic can raise into the host and the host never runs under the
// library's settings. A callback that raises leaves the host's in force for
// the way out to the host.
#include <cstdint>

#include "Exports.h"  // TCallbackPair

class TFpuScope;

// Name is what the callback's first argument points to: 8-bit text for the
// 8-bit exports, a THostString (HostString.h) for the wide ones.
//
// Check progress callback of CheckFileHash:
// (Name in EDX, OverallProgress in ECX, FileSize 12-byte slot, FileProgress).
bool CallCheckProgress(TFpuScope& Fpu, const TCallbackPair& Callback, const void* Name,
                       int32_t OverallProgress, long double FileSize, int32_t FileProgress);

// List progress callback of CheckHashesFromFile: (Name in EDX, FileProgress
// in ECX, FileSize 12-byte slot, TotalFiles, FilesDone, Status).
bool CallListProgress(TFpuScope& Fpu, const TCallbackPair& Callback, const void* Name,
                      int32_t FileProgress, long double FileSize, int32_t TotalFiles,
                      int32_t FilesDone, int32_t Status);
