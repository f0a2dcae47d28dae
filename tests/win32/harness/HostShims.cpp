#include "HostShims.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <span>

#include "WideFiles.h"
#include "WinApi.h"

namespace {

uint32_t Slot(const uint8_t* Bytes) {
  uint32_t Value;
  std::memcpy(&Value, Bytes, 4);
  return Value;
}

}  // namespace

TStackArgs& TStackArgs::Ptr(const void* Value) {
  fSlots.push_back(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(Value)));
  return *this;
}

TStackArgs& TStackArgs::Int(int32_t Value) {
  fSlots.push_back(static_cast<uint32_t>(Value));
  return *this;
}

TStackArgs& TStackArgs::Extended(long double Value, uint16_t Padding) {
  uint8_t Bytes[12] = {};
  std::memcpy(Bytes, &Value, 10);
  std::memcpy(Bytes + 10, &Padding, 2);
  for (int i = 0; i < 3; ++i) fSlots.push_back(Slot(Bytes + 4 * i));
  return *this;
}

// Scratch of the checked call: the callee may leave any register, EBP
// included, so the shim finds its frame and the state record through these.
extern "C" {
uint32_t QuorvikShimFrame;
TCallState* QuorvikShimState;
uint32_t QuorvikShimEbx;
void QuorvikCallChecked(const void* Code, const uint32_t* Slots, uint32_t Count, TCallState* State);
uint64_t QuorvikRecordReport(void* Context, uint32_t Edx, uint32_t Ecx, const uint8_t* StackArgs,
                             uint32_t ControlWord);
void QuorvikHostRecorder();
}

static_assert(offsetof(TCallState, EspAfter) == 4 && offsetof(TCallState, Ebx) == 8 &&
              offsetof(TCallState, Eax) == 24 && offsetof(TCallState, ControlWordIn) == 28 &&
              offsetof(TCallState, ControlWordAfter) == 30 &&
              offsetof(TCallState, ControlWordSaved) == 32 &&
              offsetof(TCallState, StatusAfter) == 34 && offsetof(TCallState, StackOffset) == 36);

__asm__(
    ".text\n"
    ".globl _QuorvikCallChecked\n"
    ".p2align 4\n"
    "_QuorvikCallChecked:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  pushl %ebx\n"
    "  pushl %esi\n"
    "  pushl %edi\n"
    "  movl 20(%ebp), %ebx\n"
    "  movl %ebp, _QuorvikShimFrame\n"
    "  movl %ebx, _QuorvikShimState\n"
    "  movl 12(%ebp), %esi\n"
    "  andl $-16, %esp\n"
    "  subl 36(%ebx), %esp\n"
    "  movl 16(%ebp), %ecx\n"
    "1:\n"
    "  testl %ecx, %ecx\n"
    "  jz 2f\n"
    "  pushl -4(%esi,%ecx,4)\n"  // last slot first: the first ends lowest
    "  decl %ecx\n"
    "  jmp 1b\n"
    "2:\n"
    "  fnstcw 32(%ebx)\n"
    "  fldcw 28(%ebx)\n"
    "  movl %esp, 0(%ebx)\n"
    "  movl 8(%ebp), %eax\n"
    "  movl $0x1B1B1B1B, %ebx\n"
    "  movl $0x5151A5A5, %esi\n"
    "  movl $0xD1D1C3C3, %edi\n"
    "  movl $0xB0B0E1E1, %ebp\n"
    "  call *%eax\n"
    "  movl %ebx, _QuorvikShimEbx\n"
    "  movl _QuorvikShimState, %ebx\n"
    "  movl %esp, 4(%ebx)\n"
    "  movl %eax, 24(%ebx)\n"
    "  movl _QuorvikShimEbx, %eax\n"
    "  movl %eax, 8(%ebx)\n"
    "  movl %esi, 12(%ebx)\n"
    "  movl %edi, 16(%ebx)\n"
    "  movl %ebp, 20(%ebx)\n"
    "  fnstcw 30(%ebx)\n"
    "  fnstsw 34(%ebx)\n"
    "  fnclex\n"
    "  fldcw 32(%ebx)\n"
    "  movl _QuorvikShimFrame, %ebp\n"
    "  leal -12(%ebp), %esp\n"
    "  popl %edi\n"
    "  popl %esi\n"
    "  popl %ebx\n"
    "  popl %ebp\n"
    "  ret\n"
    // The recorder: entered in the host's convention, it hands the
    // registers, the stack arguments and the control word to a C++
    // function, which answers in EAX and says in EDX how many bytes of
    // arguments the callback's shape has; it pops them.
    ".globl _QuorvikHostRecorder\n"
    ".p2align 4\n"
    "_QuorvikHostRecorder:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  pushl %eax\n"
    "  subl $4, %esp\n"
    "  fnstcw -8(%ebp)\n"
    "  movzwl -8(%ebp), %eax\n"
    "  pushl %eax\n"
    "  leal 8(%ebp), %eax\n"
    "  pushl %eax\n"
    "  pushl %ecx\n"
    "  pushl %edx\n"
    "  pushl -4(%ebp)\n"
    "  call _QuorvikRecordReport\n"
    "  leave\n"
    "  popl %ecx\n"
    "  addl %edx, %esp\n"
    "  jmp *%ecx\n");

uint16_t CurrentControlWord() {
  uint16_t Word;
  __asm__ volatile("fnstcw %0" : "=m"(Word));
  return Word;
}

void LoadControlWord(uint16_t Word) {
  __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(Word) : "memory");
}

TCallState CallChecked(const void* Code, const TStackArgs& Args, uint16_t ControlWord,
                       uint32_t StackOffset) {
  TCallState State{};
  State.ControlWordIn = ControlWord;
  State.StackOffset = StackOffset;
  // The shim finds its frame through globals; a call made from inside the
  // callee (a callback calling the DLL again) would leave the outer call
  // its own, so they are put back.
  const uint32_t OuterFrame = QuorvikShimFrame;
  TCallState* const OuterState = QuorvikShimState;
  QuorvikCallChecked(Code, Args.Slots().data(), static_cast<uint32_t>(Args.Slots().size()), &State);
  QuorvikShimFrame = OuterFrame;
  QuorvikShimState = OuterState;
  return State;
}

void ExpectCleanCall(const TCallState& State, uint32_t ArgBytes) {
  EXPECT_EQ(State.EspAfter - State.EspBefore, ArgBytes) << "bytes popped";
  EXPECT_EQ(State.Ebx, kSentinelEbx) << "EBX";
  EXPECT_EQ(State.Esi, kSentinelEsi) << "ESI";
  EXPECT_EQ(State.Edi, kSentinelEdi) << "EDI";
  EXPECT_EQ(State.Ebp, kSentinelEbp) << "EBP";
  EXPECT_TRUE(SameControlWord(State.ControlWordAfter, State.ControlWordIn))
      << "x87 control word " << std::hex << State.ControlWordAfter;
  // An exception flag left set under an unmasked control word would raise
  // at the host's next x87 instruction.
  const uint16_t Unmasked = static_cast<uint16_t>(~State.ControlWordIn & 0x3F);
  EXPECT_EQ(State.StatusAfter & Unmasked, 0) << "pending x87 exception";
}

namespace {

// Answers go on as 1 and stop as 0 in AL, with the rest of EAX set.
uint32_t AnswerInAl(bool GoOn) { return GoOn ? 0xFFFFFF01u : 0xFFFFFF00u; }

void ReadExtended(const uint8_t* Slot, long double& Value, uint8_t (&Padding)[2]) {
  Value = 0;
  std::memcpy(&Value, Slot, 10);
  std::memcpy(Padding, Slot + 10, 2);
}

}  // namespace

void RaiseFault(TFault Fault) {
  if (Fault == TFault::HostException) {
    ULONG_PTR Parameters[std::size(kHostExceptionParameters)];
    std::copy(std::begin(kHostExceptionParameters), std::end(kHostExceptionParameters), Parameters);
    RaiseException(kHostExceptionCode, EXCEPTION_NONCONTINUABLE, std::size(Parameters), Parameters);
  } else {
    // Through a volatile address, so that the compiler sees no constant
    // null-page store to turn into a trap of its own.
    volatile uintptr_t Address = kFaultAddress;
    *reinterpret_cast<volatile int*>(Address) = 1;
  }
  std::abort();  // neither comes back: the host exception is noncontinuable
}

void RaiseCaseException(const TCaseRaise& Raise) {
  if (Raise.WriteFault) {
    volatile uintptr_t Address = Raise.FaultAddress;
    *reinterpret_cast<volatile int*>(Address) = 1;
  } else {
    ULONG_PTR Parameters[EXCEPTION_MAXIMUM_PARAMETERS] = {};
    const std::size_t Count = std::min<std::size_t>(Raise.Parameters.size(), std::size(Parameters));
    std::copy_n(Raise.Parameters.begin(), Count, Parameters);
    RaiseException(Raise.Code, Raise.Flags, static_cast<DWORD>(Count), Parameters);
  }
  // A handler that continued the exception would come back here: no
  // script's callback goes on after its raise.
  std::abort();
}

namespace {

// What the host's run-time finds in front of a String: code page, element
// size, reference count, length.
std::u16string ReadHostString(const void* Name, bool& IsHostString) {
  IsHostString = false;
  if (Name == nullptr) return u"(null)";
  const char16_t* Text = static_cast<const char16_t*>(Name);
  const uint8_t* Header = reinterpret_cast<const uint8_t*>(Text) - 12;
  uint16_t CodePage, ElementSize;
  int32_t ReferenceCount, Length;
  std::memcpy(&CodePage, Header, 2);
  std::memcpy(&ElementSize, Header + 2, 2);
  std::memcpy(&ReferenceCount, Header + 4, 4);
  std::memcpy(&Length, Header + 8, 4);
  const std::u16string Read(Text);
  IsHostString = CodePage == 1200 && ElementSize == 2 && ReferenceCount == -1 &&
                 Length == static_cast<int32_t>(Read.size());
  return Read;
}

// The callback's arguments where the host's convention puts them: the
// first two register-sized ones in EDX and ECX, the rest (an Extended
// always) on the stack in list order, so that the last lies nearest the
// return address. Fills Report and answers the bytes on the stack.
uint32_t PlaceArguments(const THostRecorder& Recorder, uint32_t Edx, uint32_t Ecx,
                        const uint8_t* StackArgs, THostReport& Report) {
  const std::span<const TReportField> Fields = CallbackFields(Recorder.Shape());
  auto SizeOf = [](TReportField Field) { return Field == TReportField::FileSize ? 12u : 4u; };
  const uint32_t Registers[2] = {Edx, Ecx};
  std::size_t InRegisters = 0;
  std::vector<bool> OnStack;
  uint32_t StackBytes = 0;
  for (const TReportField Field : Fields) {
    const bool Stacked = SizeOf(Field) != 4 || InRegisters == 2;
    if (!Stacked) ++InRegisters;
    OnStack.push_back(Stacked);
    if (Stacked) StackBytes += SizeOf(Field);
  }
  InRegisters = 0;
  uint32_t Above = StackBytes;  // offset of the end of the current stack argument
  for (std::size_t I = 0; I < Fields.size(); ++I) {
    uint8_t Bytes[12] = {};
    if (OnStack[I]) {
      Above -= SizeOf(Fields[I]);
      std::memcpy(Bytes, StackArgs + Above, SizeOf(Fields[I]));
    } else {
      std::memcpy(Bytes, &Registers[InRegisters++], 4);
    }
    int32_t Int;
    std::memcpy(&Int, Bytes, 4);
    if (Fields[I] == TReportField::FileSize) {
      ReadExtended(Bytes, Report.FileSize, Report.SizePadding);
    } else if (Fields[I] != TReportField::Name) {
      SetIntegerField(Report, Fields[I], Int);
    } else if (Recorder.Names() == TNameForm::HostString) {
      const void* Name = reinterpret_cast<const void*>(static_cast<uintptr_t>(Int));
      Report.WideName = ReadHostString(Name, Report.NameIsHostString);
      Report.Name = ToUtf8(Report.WideName);
    } else {
      const char* Name = reinterpret_cast<const char*>(static_cast<uintptr_t>(Int));
      Report.Name = Name != nullptr ? Name : "<null>";
    }
  }
  return StackBytes;
}

}  // namespace

// Records one report and answers it; then raises when the recorder says
// so. The report and everything else with a destructor is gone before the
// raise.
extern "C" uint64_t QuorvikRecordReport(void* Context, uint32_t Edx, uint32_t Ecx,
                                        const uint8_t* StackArgs, uint32_t ControlWord) {
  THostRecorder& Recorder = *static_cast<THostRecorder*>(Context);
  uint32_t Answer = 0, StackBytes = 0;
  {
    THostReport Report;
    Report.Context = Context;
    Report.ControlWord = static_cast<uint16_t>(ControlWord);
    StackBytes = PlaceArguments(Recorder, Edx, Ecx, StackArgs, Report);
    Recorder.Reports.push_back(std::move(Report));
    Answer = AnswerInAl(Recorder.Answer(Recorder.Reports.back()));
  }
  Recorder.RaiseIfDue();
  return uint64_t{StackBytes} << 32 | Answer;
}

void* THostRecorder::Code() const { return reinterpret_cast<void*>(&QuorvikHostRecorder); }
