#include "HostModel.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "X64NonVolatile.h"

// --- The checked call.

// The shim's own view of a call, laid out for the assembly below.
struct TShimState {
  uint64_t Gpr[8];      // after the call: RBX, RBP, RDI, RSI, R12 to R15
  uint8_t Xmm[10][16];  // after the call: XMM6 to XMM15
  uint64_t Rax;
  uint64_t RspBefore;
  uint64_t RspAfter;
  uint32_t MxcsrIn;
  uint32_t MxcsrAfter;
  uint16_t ControlWordIn;
  uint16_t ControlWordAfter;
  uint32_t Returned;
  uint64_t CanaryAfter;  // the caller's frame word above the arguments
  // Written by the catcher's handler.
  DWORD Code, Flags, ParameterCount;
  ULONG_PTR Parameters[EXCEPTION_MAXIMUM_PARAMETERS];
};
static_assert(offsetof(TShimState, Xmm) == 64 && offsetof(TShimState, Rax) == 224 &&
              offsetof(TShimState, RspBefore) == 232 && offsetof(TShimState, RspAfter) == 240 &&
              offsetof(TShimState, MxcsrIn) == 248 && offsetof(TShimState, MxcsrAfter) == 252 &&
              offsetof(TShimState, ControlWordIn) == 256 &&
              offsetof(TShimState, ControlWordAfter) == 258 &&
              offsetof(TShimState, Returned) == 260 && offsetof(TShimState, CanaryAfter) == 264);
static_assert(offsetof(TModelArgs, Regs) == 0 && offsetof(TModelArgs, Xmm) == 32 &&
              offsetof(TModelArgs, Stack) == 64);
static_assert(sizeof(TSentinels) == 224);

// The frame word the shim keeps above the callee's arguments.
constexpr uint64_t kCanary = 0xC0FFEE15DEADBEA7;

extern "C" {
TSentinels QuorvikModelSentinels = {
    {0x1B1B1B1B1B1B1B1B, 0xB0B0E1E1B0B0E1E1, 0xD1D1C3C3D1D1C3C3, 0x5151A5A55151A5A5,
     0x1212121212121212, 0x1313131313131313, 0x1414141414141414, 0x1515151515151515},
    {}};
uint64_t QuorvikModelCanary = kCanary;
// Scratch of the call: the callee may leave any register, so the shim finds
// its frame through these.
uint64_t QuorvikModelRspBefore;
uint64_t QuorvikModelRspAfter;
uint64_t QuorvikModelRax;
void QuorvikModelCall(const void* Code, const TModelArgs* Args, TShimState* State);
void QuorvikModelResume();
EXCEPTION_DISPOSITION QuorvikModelHandler(EXCEPTION_RECORD* Record, void* EstablisherFrame,
                                          CONTEXT* Context, DISPATCHER_CONTEXT* Dispatcher);
}

// QuorvikModelCall(Code, Args, State): the frame holds the callee's shadow
// space and stack arguments (0 to 63), State (64), the caller's MXCSR and
// control word (72, 76), the caller's XMM6 to XMM15 (80 to 239) and the
// canary (240). Its handler stands for the host's try ... except around the
// call: it takes any structured exception that leaves the export.
asm(QUORVIK_X64_NONVOLATILE_MACROS R"(
  .text
  .p2align 4
  .globl QuorvikModelCall
  .def QuorvikModelCall; .scl 2; .type 32; .endef
  .seh_proc QuorvikModelCall
  .seh_handler QuorvikModelHandler, @except
QuorvikModelCall:
  quorvik_push_nonvolatile
  subq $248, %rsp
  .seh_stackalloc 248
  quorvik_save_xmm 80
  .seh_endprologue
  movq %r8, 64(%rsp)
  stmxcsr 72(%rsp)
  fnstcw 76(%rsp)
  movq QuorvikModelCanary(%rip), %rax
  movq %rax, 240(%rsp)
  movq %rcx, %r11
  movq %rdx, %r10
  movq 64(%r10), %rax
  movq %rax, 32(%rsp)
  movq 72(%r10), %rax
  movq %rax, 40(%rsp)
  movq 80(%r10), %rax
  movq %rax, 48(%rsp)
  movq 88(%r10), %rax
  movq %rax, 56(%rsp)
  fnclex
  fldcw 256(%r8)
  ldmxcsr 248(%r8)
  movq QuorvikModelSentinels+0(%rip), %rbx
  movq QuorvikModelSentinels+8(%rip), %rbp
  movq QuorvikModelSentinels+16(%rip), %rdi
  movq QuorvikModelSentinels+24(%rip), %rsi
  movq QuorvikModelSentinels+32(%rip), %r12
  movq QuorvikModelSentinels+40(%rip), %r13
  movq QuorvikModelSentinels+48(%rip), %r14
  movq QuorvikModelSentinels+56(%rip), %r15
  movdqu QuorvikModelSentinels+64(%rip), %xmm6
  movdqu QuorvikModelSentinels+80(%rip), %xmm7
  movdqu QuorvikModelSentinels+96(%rip), %xmm8
  movdqu QuorvikModelSentinels+112(%rip), %xmm9
  movdqu QuorvikModelSentinels+128(%rip), %xmm10
  movdqu QuorvikModelSentinels+144(%rip), %xmm11
  movdqu QuorvikModelSentinels+160(%rip), %xmm12
  movdqu QuorvikModelSentinels+176(%rip), %xmm13
  movdqu QuorvikModelSentinels+192(%rip), %xmm14
  movdqu QuorvikModelSentinels+208(%rip), %xmm15
  movsd 32(%r10), %xmm0
  movsd 40(%r10), %xmm1
  movsd 48(%r10), %xmm2
  movsd 56(%r10), %xmm3
  movq 0(%r10), %rcx
  movq 8(%r10), %rdx
  movq 16(%r10), %r8
  movq 24(%r10), %r9
  movq %rsp, QuorvikModelRspBefore(%rip)
  callq *%r11
  movq %rax, QuorvikModelRax(%rip)
  movq %rsp, QuorvikModelRspAfter(%rip)
  movq QuorvikModelRspBefore(%rip), %rsp
  movq 64(%rsp), %rax
  movq %rbx, 0(%rax)
  movq %rbp, 8(%rax)
  movq %rdi, 16(%rax)
  movq %rsi, 24(%rax)
  movq %r12, 32(%rax)
  movq %r13, 40(%rax)
  movq %r14, 48(%rax)
  movq %r15, 56(%rax)
  movdqu %xmm6, 64(%rax)
  movdqu %xmm7, 80(%rax)
  movdqu %xmm8, 96(%rax)
  movdqu %xmm9, 112(%rax)
  movdqu %xmm10, 128(%rax)
  movdqu %xmm11, 144(%rax)
  movdqu %xmm12, 160(%rax)
  movdqu %xmm13, 176(%rax)
  movdqu %xmm14, 192(%rax)
  movdqu %xmm15, 208(%rax)
  movq QuorvikModelRax(%rip), %rcx
  movq %rcx, 224(%rax)
  movq QuorvikModelRspBefore(%rip), %rcx
  movq %rcx, 232(%rax)
  movq QuorvikModelRspAfter(%rip), %rcx
  movq %rcx, 240(%rax)
  stmxcsr 252(%rax)
  fnstcw 258(%rax)
  movl $1, 260(%rax)
  movq 240(%rsp), %rcx
  movq %rcx, 264(%rax)
  jmp 1f
  .globl QuorvikModelResume
QuorvikModelResume:
  movq 64(%rsp), %rax
  stmxcsr 252(%rax)
  fnstcw 258(%rax)
1:
  fnclex
  fldcw 76(%rsp)
  ldmxcsr 72(%rsp)
  quorvik_load_xmm 80
  addq $248, %rsp
  quorvik_pop_nonvolatile
  ret
  .seh_endproc
)");

EXCEPTION_DISPOSITION QuorvikModelHandler(EXCEPTION_RECORD* Record, void* EstablisherFrame,
                                          CONTEXT* Context, DISPATCHER_CONTEXT* Dispatcher) {
  if (Record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) {
    return ExceptionContinueSearch;
  }
  TShimState& State = **reinterpret_cast<TShimState**>(static_cast<char*>(EstablisherFrame) + 64);
  State.Code = Record->ExceptionCode;
  State.Flags = Record->ExceptionFlags;
  State.ParameterCount = Record->NumberParameters;
  for (DWORD I = 0; I < EXCEPTION_MAXIMUM_PARAMETERS; ++I) {
    State.Parameters[I] = I < Record->NumberParameters ? Record->ExceptionInformation[I] : 0;
  }
  RtlUnwindEx(EstablisherFrame, reinterpret_cast<void*>(&QuorvikModelResume), Record, nullptr,
              Context, Dispatcher->HistoryTable);
  return ExceptionContinueSearch;  // not reached
}

const TSentinels& Sentinels() {
  static const bool Filled = [] {
    for (int R = 0; R < 10; ++R) {
      for (int B = 0; B < 16; ++B) {
        QuorvikModelSentinels.Xmm[R][B] = static_cast<uint8_t>(0x60 + R * 16 + B);
      }
    }
    return true;
  }();
  (void)Filled;
  return QuorvikModelSentinels;
}

void TModelArgs::Put(uint64_t Bits, bool IsDouble) {
  if (Count < 4) {
    if (IsDouble) {
      std::memcpy(&Xmm[Count], &Bits, 8);
      Regs[Count] = 0xBAD0BAD0BAD0BAD0;  // the register of a double's position is not read
    } else {
      Regs[Count] = Bits;
    }
  } else {
    Stack[StackCount++] = Bits;
  }
  ++Count;
}

TModelArgs& TModelArgs::Ptr(const void* Value) {
  Put(reinterpret_cast<uintptr_t>(Value), false);
  return *this;
}

// The upper half of a 32-bit argument's slot is the callee's to ignore.
TModelArgs& TModelArgs::Int(int32_t Value) {
  Put(0xA5A5A5A500000000 | static_cast<uint32_t>(Value), false);
  return *this;
}

TModelArgs& TModelArgs::Double(double Value) {
  uint64_t Bits;
  std::memcpy(&Bits, &Value, 8);
  Put(Bits, true);
  return *this;
}

TModelCall CallModel(const void* Code, const TModelArgs& Args, uint32_t Mxcsr,
                     uint16_t ControlWord) {
  Sentinels();
  TShimState State{};
  State.MxcsrIn = Mxcsr;
  State.ControlWordIn = ControlWord;
  // The shim finds its frame through these; a call made from inside the
  // callee (a callback calling the DLL again) would leave the outer call
  // its own, so they are put back.
  const uint64_t OuterRspBefore = QuorvikModelRspBefore;
  const uint64_t OuterRspAfter = QuorvikModelRspAfter;
  const uint64_t OuterRax = QuorvikModelRax;
  QuorvikModelCall(Code, &Args, &State);
  QuorvikModelRspBefore = OuterRspBefore;
  QuorvikModelRspAfter = OuterRspAfter;
  QuorvikModelRax = OuterRax;
  TModelCall Call;
  Call.Returned = State.Returned != 0;
  Call.Rax = State.Rax;
  std::memcpy(Call.Gpr, State.Gpr, sizeof(Call.Gpr));
  std::memcpy(Call.Xmm, State.Xmm, sizeof(Call.Xmm));
  Call.RspBefore = State.RspBefore;
  Call.RspAfter = State.RspAfter;
  Call.MxcsrIn = Mxcsr;
  Call.MxcsrAfter = State.MxcsrAfter;
  Call.ControlWordIn = ControlWord;
  Call.ControlWordAfter = State.ControlWordAfter;
  Call.Code = State.Code;
  Call.Flags = State.Flags;
  Call.ParameterCount = State.ParameterCount;
  std::memcpy(Call.Parameters, State.Parameters, sizeof(Call.Parameters));
  if (Call.Returned && State.CanaryAfter != kCanary) {
    ADD_FAILURE() << "the export wrote into its caller's frame above its arguments";
  }
  return Call;
}

void ExpectCleanCall(const TModelCall& Call) {
  static const char* const GprNames[8] = {"RBX", "RBP", "RDI", "RSI", "R12", "R13", "R14", "R15"};
  ASSERT_TRUE(Call.Returned) << "a structured exception left the export: code " << std::hex
                             << Call.Code;
  EXPECT_EQ(Call.RspAfter, Call.RspBefore) << "RSP moved across the call";
  for (int R = 0; R < 8; ++R) {
    EXPECT_EQ(Call.Gpr[R], Sentinels().Gpr[R]) << GprNames[R] << " not kept";
  }
  for (int R = 0; R < 10; ++R) {
    EXPECT_EQ(0, std::memcmp(Call.Xmm[R], Sentinels().Xmm[R], 16)) << "XMM" << R + 6 << " not kept";
  }
  EXPECT_EQ(Call.MxcsrAfter, Call.MxcsrIn) << std::hex << "MXCSR (flags included) not given back";
  // The reserved bits of the control word read back as the processor pleases.
  EXPECT_EQ(Call.ControlWordAfter & 0x1F3F, Call.ControlWordIn & 0x1F3F)
      << std::hex << "x87 control word not given back";
}

// --- The callbacks.

extern "C" {
void QuorvikModelEntry();
uint64_t QuorvikModelEntryRsp;
uint8_t QuorvikModelRecord(TModelCallback* Self, const uint64_t* Registers,
                           const uint64_t* StackArgs);
}

// The entry stands for the engine's handler of a script function, for both
// shapes of callback: the pair's context in RCX, the arguments after it as
// the x64 convention places them (RDX, R8, R9 or, for a double, XMM1 to
// XMM3, then the stack above the shadow space). It hands the four argument
// registers of each kind and the stack arguments to the recorder, writes
// over the shadow space that is its own, and goes back with the answer in
// AL, garbage in the rest of RAX and in every other register a callee may
// change.
asm(R"(
  .text
  .p2align 4
  .globl QuorvikModelEntry
  .def QuorvikModelEntry; .scl 2; .type 32; .endef
  .seh_proc QuorvikModelEntry
QuorvikModelEntry:
  subq $88, %rsp
  .seh_stackalloc 88
  .seh_endprologue
  leaq 88(%rsp), %rax
  movq %rax, QuorvikModelEntryRsp(%rip)
  movq %rdx, 32(%rsp)
  movq %r8, 40(%rsp)
  movq %r9, 48(%rsp)
  movsd %xmm1, 56(%rsp)
  movsd %xmm2, 64(%rsp)
  movsd %xmm3, 72(%rsp)
  leaq 32(%rsp), %rdx
  leaq 128(%rsp), %r8
  movq $-0x5A5A5A5B, %rax
  movq %rax, 96(%rsp)
  movq %rax, 104(%rsp)
  movq %rax, 112(%rsp)
  movq %rax, 120(%rsp)
  call QuorvikModelRecord
  movzbl %al, %eax
  movabsq $0x5A5A5A5A5A5A5A00, %rcx
  orq %rcx, %rax
  movq %rcx, %rdx
  movq %rcx, %r8
  movq %rcx, %r9
  movq %rcx, %r10
  movq %rcx, %r11
  pcmpeqd %xmm0, %xmm0
  pcmpeqd %xmm1, %xmm1
  pcmpeqd %xmm2, %xmm2
  pcmpeqd %xmm3, %xmm3
  pcmpeqd %xmm4, %xmm4
  pcmpeqd %xmm5, %xmm5
  addq $88, %rsp
  ret
  .seh_endproc
)");

namespace {

uint32_t CurrentMxcsr() {
  uint32_t Value;
  asm volatile("stmxcsr %0" : "=m"(Value));
  return Value;
}

uint16_t CurrentControlWord() {
  uint16_t Value;
  asm volatile("fnstcw %0" : "=m"(Value));
  return Value;
}

// The engine's String: UTF-16 behind a header of code page, element size,
// reference count and length (with 4 bytes of padding in front in 64-bit
// code), the reference count -1 of a constant.
std::u16string ReadHostString(const void* Name, std::string& Defect) {
  const auto* Text = static_cast<const char16_t*>(Name);
  const auto* Header = static_cast<const uint8_t*>(Name);
  uint16_t CodePage, ElementSize;
  int32_t RefCount, Length;
  std::memcpy(&CodePage, Header - 12, 2);
  std::memcpy(&ElementSize, Header - 10, 2);
  std::memcpy(&RefCount, Header - 8, 4);
  std::memcpy(&Length, Header - 4, 4);
  std::u16string Result(Text);
  if (Defect.empty()) {
    if (CodePage != 1200) Defect = "code page " + std::to_string(CodePage);
    if (ElementSize != 2) Defect = "element size " + std::to_string(ElementSize);
    if (RefCount != -1) Defect = "reference count " + std::to_string(RefCount);
    if (Length != static_cast<int32_t>(Result.size())) Defect = "length " + std::to_string(Length);
  }
  return Result;
}

std::u16string Widen(const char* Text) {
  std::u16string Result;
  if (Text == nullptr) return Result;
  const int Size = MultiByteToWideChar(CP_ACP, 0, Text, -1, nullptr, 0);
  std::wstring Wide(static_cast<std::size_t>(Size > 0 ? Size : 1), L'\0');
  MultiByteToWideChar(CP_ACP, 0, Text, -1, Wide.data(), Size);
  Wide.resize(Wide.size() - 1);
  return std::u16string(Wide.begin(), Wide.end());
}

// Kept apart from the recorders, so that no object of theirs is alive when
// the exception leaves them: a host's handler runs no destructor of the
// frames it unwinds.
[[gnu::noinline]] void RaiseFor(const TModelCallback& Callback) {
  if (Callback.FaultAddress != 0) {
    // Through a volatile address, so that the compiler sees no constant
    // store to turn into a trap of its own.
    volatile uintptr_t Address = Callback.FaultAddress;
    *reinterpret_cast<volatile int*>(Address) = 1;
    return;
  }
  RaiseException(Callback.RaiseCode, Callback.RaiseFlags,
                 static_cast<DWORD>(Callback.RaiseParameters.size()),
                 Callback.RaiseParameters.data());
}

}  // namespace

TModelCallback::TModelCallback(TCallbackShape Shape, TNameForm Names)
    : fShape(Shape), fNames(Names) {
  fPair.Code = reinterpret_cast<void*>(&QuorvikModelEntry);
  fPair.Context = this;
}

uint8_t TModelCallback::Record(TModelReport Report, const void* Name) {
  const int Index = static_cast<int>(Reports.size());
  {
    Report.Name = fNames == TNameForm::HostString ? ReadHostString(Name, NameDefect)
                                                  : Widen(static_cast<const char*>(Name));
    if (fNames == TNameForm::Ansi && Name != nullptr) {
      Report.AnsiName = static_cast<const char*>(Name);
    }
    Reports.push_back(std::move(Report));
  }
  if (Index == RaiseAt) return 2;  // the recorders raise, once this frame is gone
  if (Answer) return Answer(Reports.back(), Reports.size()) ? 1 : 0;
  return Index == StopAt ? 0 : 1;
}

// Registers: RDX, R8, R9, then XMM1 to XMM3, as the entry stored them.
// The argument at position P (the context is 0) is in the register of
// that position while P < 4, a double in the XMM one; on the stack after.
uint8_t QuorvikModelRecord(TModelCallback* Self, const uint64_t* Registers,
                           const uint64_t* StackArgs) {
  const uint32_t Mxcsr = CurrentMxcsr();
  const uint16_t ControlWord = CurrentControlWord();
  const void* Name = nullptr;
  uint8_t Answer;
  {
    TModelReport Report;
    Report.Context = Self;
    Report.Mxcsr = Mxcsr;
    Report.ControlWord = ControlWord;
    Report.EntryRsp = QuorvikModelEntryRsp;
    std::size_t Position = 1;
    for (const TReportField Field : CallbackFields(Self->Shape())) {
      const bool IsDouble = Field == TReportField::FileSize;
      const uint64_t Bits =
          Position < 4 ? Registers[Position - 1 + (IsDouble ? 3 : 0)] : StackArgs[Position - 4];
      ++Position;
      if (Field == TReportField::Name) {
        Name = reinterpret_cast<const void*>(static_cast<uintptr_t>(Bits));
      } else if (IsDouble) {
        std::memcpy(&Report.FileSize, &Bits, 8);
      } else {
        // The upper half of a 32-bit argument's slot is the caller's garbage.
        SetIntegerField(Report, Field, static_cast<int32_t>(static_cast<uint32_t>(Bits)));
      }
    }
    Report.NameArg = Name;
    Answer = Self->Record(std::move(Report), Name);
  }
  if (Answer == 2) RaiseFor(*Self);
  return Answer;
}

// --- The DLL and the files.

std::string ModelDllPath() {
  const char* Override = std::getenv("QUORVIK64_DLL");
  return WindowsPath(Override != nullptr && *Override ? Override : QUORVIK64_DLL_UNIX_PATH);
}

HMODULE ModelDll() {
  static HMODULE Module = LoadLibraryW(Wide(ModelDllPath()).c_str());
  return Module;
}

const void* ModelExport(const char* Name) {
  HMODULE Module = ModelDll();
  return Module == nullptr ? nullptr : reinterpret_cast<const void*>(GetProcAddress(Module, Name));
}

DWORD HandleCount() {
  DWORD Count = 0;
  GetProcessHandleCount(GetCurrentProcess(), &Count);
  return Count;
}
