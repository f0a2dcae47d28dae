#pragma once
// What the shared tables of cases need of a DLL under test: its six exports,
// called as that DLL's host calls them. Quorvik.dll's driver
// (tests/win32/Win32CaseHost.cpp) calls through the checked stdcall shim
// with callbacks in the 32-bit host's register convention; Quorvik64.dll's
// (tests/win64/Win64CaseHost.cpp) through the model of the 64-bit host.
// Each driver checks its own boundary around every call and every report
// (registers, stack, floating-point state, the callback's context, the
// form of the name it is handed) with GoogleTest expectations, and hands
// the tables what the host's script would see.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One callback report, as the script sees it.
struct TCaseReport {
  std::string Name;  // the 8-bit exports: the bytes received; the wide ones: UTF-8
  int32_t A = 0;     // check: OverallProgress; list: FileProgress
  long double FileSize = 0;
  int32_t B = 0;                      // check: FileProgress; list: TotalFiles
  int32_t FilesDone = 0, Status = 0;  // list only
};

// The script's answer to report number Number (counted from 1): true goes
// on. Empty: every report goes on. It may call the driver again before it
// answers, as a script calls the DLL from inside its callback.
using TCaseAnswer = std::function<bool(const TCaseReport& Report, std::size_t Number)>;

// A structured exception that the script's callback raises at report
// number At (from 1) instead of answering: RaiseException with Code, Flags
// and Parameters, as a script's raise makes it, or, with WriteFault, a
// write to the address FaultAddress, as a fault in the script's own code
// makes it. The callback's frames are left without their destructors, as
// a host's handler leaves them.
struct TCaseRaise {
  std::size_t At = 0;  // 0: none
  bool WriteFault = false;
  uint32_t Code = 0, Flags = 0;
  std::vector<uintptr_t> Parameters;
  uintptr_t FaultAddress = 0;
};

// Where a callback argument stands for "no callback" (a script's nil).
struct TCaseCallback {
  bool Present = true;
  TCaseAnswer Answer;
  TCaseRaise Raise;
};

// A structured exception that left an export, as the caller's handler saw
// it.
struct TCaseRaised {
  bool Raised = false;
  uint32_t Code = 0, Flags = 0;
  std::vector<uintptr_t> Parameters;
};

class TCaseHost {
 public:
  virtual ~TCaseHost() = default;
  // True where the weight travels as an 80-bit extended float, so that
  // values beyond a double's range reach the DLL.
  virtual bool ExtendedWeights() const = 0;
  // The file the DLL under test was loaded from.
  virtual std::wstring DllPath() const = 0;
  // What left the last call: where its callback raised (TCaseRaise), the
  // exception as the caller caught it, and then the call's result is 0 and
  // its reports are those made up to the raise. A call whose callback was
  // not told to raise must return: the driver fails the test otherwise.
  virtual const TCaseRaised& LastRaised() const = 0;

  virtual int32_t GetFileHash(const char* FileName, const char** Hash, int32_t HashType) = 0;
  virtual int32_t CheckFileHash(const char* FileName, const char* ExpectedHash, long double Weight,
                                const TCaseCallback& Callback, std::vector<TCaseReport>& Reports,
                                int32_t HashType) = 0;
  virtual void CheckHashesFromFile(const char* ListFileName, const char* BaseFolder,
                                   const TCaseCallback& Callback, std::vector<TCaseReport>& Reports,
                                   uint32_t WriteLog) = 0;

  virtual int32_t GetFileHashW(const char16_t* FileName, const char** Hash, int32_t HashType,
                               const TCaseCallback& Callback,
                               std::vector<TCaseReport>& Reports) = 0;
  virtual int32_t CheckFileHashW(const char16_t* FileName, const char16_t* ExpectedHash,
                                 long double Weight, const TCaseCallback& Callback,
                                 std::vector<TCaseReport>& Reports, int32_t HashType) = 0;
  virtual int32_t CheckHashesFromFileW(const char16_t* ListFileName, const char16_t* BaseFolder,
                                       const TCaseCallback& Callback,
                                       std::vector<TCaseReport>& Reports, uint32_t WriteLog) = 0;
};

// The driver of the DLL that this test program was built for.
TCaseHost& CaseHost();
