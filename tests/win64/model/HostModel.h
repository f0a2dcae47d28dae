#pragma once
// A model of the 64-bit host: Quorvik64.dll loaded as a setup loads it, its
// exports called and its callbacks answered in the conventions of the
// 64-bit script engine, with the machine state around every call checked.
//
// - An export is called in the x64 convention with every callee-saved
//   register (RBX, RBP, RDI, RSI, R12 to R15, XMM6 to XMM15) holding a
//   sentinel, the host's MXCSR and x87 control word in force, and a catcher
//   for a structured exception that leaves it; the registers, RSP, MXCSR
//   and the control word are recorded afterwards.
// - A callback receives the pair's context in RCX and the declared
//   arguments after it (RDX, R8, R9 or XMM3, then the stack), as the
//   engine's handler does; it answers in AL with garbage in the rest of RAX
//   and in every other register a callee may change, and it can raise a
//   structured exception at a chosen report.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CallbackShapes.h"
#include "CaseFiles.h"
#include "Exports.h"
#include "WinApi.h"

// The arguments of one call, by position: the first four in RCX, RDX, R8
// and R9 or, for a double, in XMM0 to XMM3; the rest on the stack.
class TModelArgs {
 public:
  TModelArgs& Ptr(const void* Value);
  TModelArgs& Int(int32_t Value);
  TModelArgs& Double(double Value);
  // As the engine passes a procedural parameter: the address of its pair.
  TModelArgs& Callback(const TCallbackPair& Pair) { return Ptr(&Pair); }

  // Read by the assembly at fixed offsets.
  uint64_t Regs[4] = {};
  double Xmm[4] = {};
  uint64_t Stack[4] = {};
  uint32_t StackCount = 0;
  uint32_t Count = 0;  // arguments so far

 private:
  void Put(uint64_t Bits, bool IsDouble);
};

// The host's floating-point settings: a Delphi-built host unmasks invalid
// operation, zero divide and overflow in both units.
inline constexpr uint32_t kHostMxcsr = 0x1900;
inline constexpr uint16_t kHostControlWord = 0x1332;

// The callee-saved registers' sentinels, as the call loads them.
struct TSentinels {
  uint64_t Gpr[8];      // RBX, RBP, RDI, RSI, R12, R13, R14, R15
  uint8_t Xmm[10][16];  // XMM6 to XMM15
};
const TSentinels& Sentinels();

// What one checked call left behind.
struct TModelCall {
  bool Returned = false;  // false: a structured exception left the export
  uint64_t Rax = 0;
  uint64_t Gpr[8] = {};  // as in TSentinels
  uint8_t Xmm[10][16] = {};
  uint64_t RspBefore = 0, RspAfter = 0;
  uint32_t MxcsrIn = kHostMxcsr, MxcsrAfter = 0;
  uint16_t ControlWordIn = kHostControlWord, ControlWordAfter = 0;
  // The exception that left the export, as the catcher's handler saw it.
  DWORD Code = 0, Flags = 0, ParameterCount = 0;
  ULONG_PTR Parameters[EXCEPTION_MAXIMUM_PARAMETERS] = {};
};

// Calls Code with Args under the host's settings (State's MxcsrIn and
// ControlWordIn) and the sentinels; the caller's own registers and settings
// are put back whatever the callee did.
TModelCall CallModel(const void* Code, const TModelArgs& Args, uint32_t Mxcsr = kHostMxcsr,
                     uint16_t ControlWord = kHostControlWord);
// GoogleTest expectations: the export returned, RSP and every callee-saved
// register as before, MXCSR (flags included) and the control word given
// back as the host had them.
void ExpectCleanCall(const TModelCall& Call);

// One report as a callback of the 64-bit engine received it: the
// arguments of its shape (CallbackShapes.h), the others left 0.
struct TModelReport {
  void* Context = nullptr;
  const void* NameArg = nullptr;
  std::u16string Name;   // the 8-bit name widened, or the host string's text
  std::string AnsiName;  // the 8-bit name's own bytes
  int32_t OverallProgress = 0;
  double FileSize = 0;
  int32_t FileProgress = 0;
  int32_t TotalFiles = 0, FilesDone = 0, Status = 0;
  uint32_t Mxcsr = 0;        // in force while the callback ran
  uint16_t ControlWord = 0;  // the x87 control word then
  uint64_t EntryRsp = 0;     // RSP at the callback's first instruction
};

// A script function handed to an export, of either shape and with either
// form of name: records every report, answers as told, and raises a
// structured exception at a chosen report.
class TModelCallback {
 public:
  TModelCallback(TCallbackShape Shape, TNameForm Names);
  TModelCallback(const TModelCallback&) = delete;
  TModelCallback& operator=(const TModelCallback&) = delete;

  // The pair the host passes (by its address, for a procedural parameter).
  const TCallbackPair& Pair() const { return fPair; }

  std::vector<TModelReport> Reports;
  int StopAt = -1;  // the report (from 0) answered stop; -1: none
  // Where set, it answers instead of StopAt: true goes on. Number counts
  // the reports from 1.
  std::function<bool(const TModelReport& Report, std::size_t Number)> Answer;
  int RaiseAt = -1;  // the report (from 0) that raises; -1: none
  DWORD RaiseCode = 0x0EEDFADE;
  DWORD RaiseFlags = 0;
  std::vector<ULONG_PTR> RaiseParameters = {0x0BADF00D, 0x5C21F7};
  // Where not 0, the raising report writes to this address instead, as a
  // fault in the script's code does: the processor raises the access
  // violation.
  uintptr_t FaultAddress = 0;
  // The first way in which a host string's header disagreed with its
  // text; empty when every name was well formed.
  std::string NameDefect;

  // Called by the assembly entry: records, then raises or answers.
  uint8_t Record(TModelReport Report, const void* Name);
  TCallbackShape Shape() const { return fShape; }

 private:
  TCallbackShape fShape;
  TNameForm fNames;
  TCallbackPair fPair;
};

// The built Quorvik64.dll (Windows path), loaded once with LoadLibraryW.
std::string ModelDllPath();
HMODULE ModelDll();
const void* ModelExport(const char* Name);

// The process's handles now (files and folders through CaseFiles.h).
DWORD HandleCount();
