#pragma once
// Calling the DLL and being called by it exactly as the host does, in the
// host's own conventions, with the machine state around each call recorded.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CaseHost.h"

// The argument area of a stdcall call, slot by slot from the lowest address.
class TStackArgs {
 public:
  TStackArgs& Ptr(const void* Value);
  TStackArgs& Int(int32_t Value);
  // Ten bytes of the x87 value and two bytes of padding, which the callee
  // must ignore.
  TStackArgs& Extended(long double Value, uint16_t Padding = 0);
  const std::vector<uint32_t>& Slots() const { return fSlots; }
  uint32_t Bytes() const { return static_cast<uint32_t>(fSlots.size() * 4); }

 private:
  std::vector<uint32_t> fSlots;
};

// The machine state around one call made by CallChecked.
struct TCallState {
  uint32_t EspBefore;           // ESP at the call, pointing at the first slot
  uint32_t EspAfter;            // ESP after the callee returned
  uint32_t Ebx, Esi, Edi, Ebp;  // after the call; sentinels went in
  uint32_t Eax;
  uint16_t ControlWordIn;     // x87 control word in force for the call
  uint16_t ControlWordAfter;  // as the callee left it
  uint16_t ControlWordSaved;  // the caller's own, put back afterwards
  uint16_t StatusAfter;       // x87 status word as the callee left it
  uint32_t StackOffset;       // bytes taken off ESP before the arguments
};

inline constexpr uint32_t kSentinelEbx = 0x1B1B1B1B;
inline constexpr uint32_t kSentinelEsi = 0x5151A5A5;
inline constexpr uint32_t kSentinelEdi = 0xD1D1C3C3;
inline constexpr uint32_t kSentinelEbp = 0xB0B0E1E1;

// Equal in every defined bit; the reserved bits (6, 7, 13 to 15) read back
// as the processor pleases.
inline bool SameControlWord(uint16_t A, uint16_t B) { return ((A ^ B) & 0x1F3F) == 0; }

// The control word of a Delphi-built host: invalid operation, zero divide
// and overflow unmasked.
inline constexpr uint16_t kHostControlWord = 0x1332;

// The control word the test program itself runs with, and a new one for it
// (pending exception flags are cleared first, so the load cannot raise).
uint16_t CurrentControlWord();
void LoadControlWord(uint16_t Word);

// Calls Code (stdcall) with Args, EBX/ESI/EDI/EBP set to the sentinels and
// ControlWord loaded, and records what the callee left behind. The caller's
// stack, registers and control word are restored whatever the callee did.
// StackOffset moves the arguments down by that many bytes: hosts guarantee
// no more than 4-byte alignment of ESP.
TCallState CallChecked(const void* Code, const TStackArgs& Args, uint16_t ControlWord,
                       uint32_t StackOffset = 0);

// GoogleTest expectations: exactly ArgBytes popped, callee-saved registers
// kept, the control word given back unchanged and no unmasked exception
// left pending.
void ExpectCleanCall(const TCallState& State, uint32_t ArgBytes);

// One call of a callback as the DLL made it: the arguments of its shape
// (CallbackShapes.h), the others left 0.
struct THostReport {
  void* Context = nullptr;
  std::string Name;               // 8-bit names: the bytes ("<null>" for none); host strings: UTF-8
  std::u16string WideName;        // a host string's text
  bool NameIsHostString = false;  // its header that of a constant host string
  int32_t OverallProgress = 0;
  long double FileSize = 0;
  uint8_t SizePadding[2] = {};
  int32_t FileProgress = 0;
  int32_t TotalFiles = 0, FilesDone = 0, Status = 0;
  uint16_t ControlWord = 0;  // in force while the callback ran
};
using TCheckReport = THostReport;
using TListReport = THostReport;

// What a script's callback can raise instead of answering: the host's own
// exception, as a script's raise makes it, or an access violation, as a
// fault in the script's code makes it.
enum class TFault { HostException, AccessViolation };

// The host exception's record: noncontinuable, with these parameters.
inline constexpr uint32_t kHostExceptionCode = 0x0EEDFADE;
inline constexpr uintptr_t kHostExceptionParameters[] = {0x00401234, 0x5C21F7, 1,         2,
                                                         3,          4,        0x0019FF00};
// The address the access violation writes to.
inline constexpr uintptr_t kFaultAddress = 0x30;

// Raises Fault; does not return.
[[noreturn]] void RaiseFault(TFault Fault);
// Raises what a shared case's callback raises (CaseHost.h); does not
// return.
[[noreturn]] void RaiseCaseException(const TCaseRaise& Raise);

// A callback written to the host's convention (asm entry: context in EAX,
// then EDX and ECX for the first two register-sized arguments, the rest on
// the stack in list order, popping its own arguments, answer in AL) that
// records every call, for either shape of callback and either form of
// name. Answer decides go on (true) or stop; the answer goes back in AL
// with garbage in the rest of EAX, so that a library which looks past AL
// is caught. A host string's Name is read as the host reads a String: its
// header of code page, element size, reference count and length in front.
class THostRecorder {
 public:
  explicit THostRecorder(TCallbackShape Shape, TNameForm Names = TNameForm::Ansi)
      : fShape(Shape), fNames(Names) {}

  std::vector<THostReport> Reports;
  std::function<bool(const THostReport&)> Answer = [](const THostReport&) { return true; };

  void* Code() const;
  void* Context() { return this; }
  TCallbackShape Shape() const { return fShape; }
  TNameForm Names() const { return fNames; }
  // Stops at the report with this index (0-based), goes on otherwise.
  void StopAt(std::size_t Index) {
    Answer = [this, Index](const THostReport&) { return Reports.size() - 1 != Index; };
  }
  // Raises Fault at the report with this index (0-based) once it is
  // recorded, instead of answering. The raise leaves the callback's frames
  // without running their destructors, as a script's raise leaves its own:
  // nothing of the recorder's is alive in them by then.
  void RaiseAt(std::size_t Index, TFault Fault = TFault::HostException) {
    fRaiseAt = Index;
    fFault = Fault;
  }
  // The same with a shared case's exception.
  void RaiseAt(std::size_t Index, const TCaseRaise& Raise) {
    fRaiseAt = Index;
    fCaseRaise = Raise;
  }
  // Called by the recording entry once a report is recorded.
  void RaiseIfDue() const {
    if (Reports.size() - 1 != fRaiseAt) return;
    if (fCaseRaise) RaiseCaseException(*fCaseRaise);
    RaiseFault(fFault);
  }

 private:
  TCallbackShape fShape;
  TNameForm fNames;
  std::size_t fRaiseAt = SIZE_MAX;
  TFault fFault = TFault::HostException;
  std::optional<TCaseRaise> fCaseRaise;
};

// The recorders of the 8-bit exports' two callbacks.
class TCheckRecorder : public THostRecorder {
 public:
  TCheckRecorder() : THostRecorder(TCallbackShape::Check) {}
};
class TListRecorder : public THostRecorder {
 public:
  TListRecorder() : THostRecorder(TCallbackShape::List) {}
};
