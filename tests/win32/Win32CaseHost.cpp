// The shared tables' driver for Quorvik.dll: every export through the
// checked stdcall shim under the host's x87 control word, expecting its
// argument bytes popped and EBX, ESI, EDI and EBP kept; the callbacks in
// the host's register convention, each report expected with the pair's
// context, zero padding behind its FileSize, the host's control word in
// force and, from the wide exports, its name as the host's String. Every
// call runs under the tests' own catcher of structured exceptions, standing
// for the script's try ... except.
#include <gtest/gtest.h>

#include <algorithm>

#include "CaseFiles.h"
#include "CaseHost.h"
#include "DllHarness.h"
#include "StructuredCatch.h"

namespace {

TCaseReport AsCase(const THostReport& R) {
  TCaseReport Report;
  Report.Name = R.Name;
  CopyFigures(R, Report);
  return Report;
}

// One call through the checked shim under the catcher: a call that
// returned is expected clean; one that a structured exception left is put
// in Raised, allowed only where the callback was told to raise or the call
// may fail, and the test program's control word is put back, which the
// shim had no chance to do. The result: EAX, or 0 after an exception.
int32_t CallCaught(const void* Code, const TStackArgs& Args, const TCaseCallback& Callback,
                   TCaseRaised& Raised) {
  Raised = {};
  TCallState State{};
  const uint16_t Own = CurrentControlWord();
  auto Body = [&] { State = CallChecked(Code, Args, kHostControlWord); };
  const TCatch C = Catching(Body);
  if (!C.Caught) {
    ExpectCleanCall(State, Args.Bytes());
    return static_cast<int32_t>(State.Eax);
  }
  LoadControlWord(Own);
  Raised.Raised = true;
  Raised.Code = C.Seen.Code;
  Raised.Flags = C.Seen.Flags;
  Raised.Parameters.assign(
      C.Seen.Parameters,
      C.Seen.Parameters + std::min<uint32_t>(C.Seen.ParameterCount, kMaxExceptionParameters));
  EXPECT_TRUE(Callback.Raise.At != 0 || Callback.MayFail)
      << "a structured exception left the export: code " << std::hex << C.Seen.Code;
  return 0;
}

// The recorder answers and raises as the case says.
void Answering(THostRecorder& Recorder, const TCaseCallback& Callback) {
  if (Callback.Answer) {
    Recorder.Answer = [&Recorder, &Callback](const THostReport& R) {
      return Callback.Answer(AsCase(R), Recorder.Reports.size());
    };
  }
  if (Callback.Raise.At != 0) Recorder.RaiseAt(Callback.Raise.At - 1, Callback.Raise);
}

// The report as the host's callback received it: the pair's context, zero
// padding behind its FileSize, the host's control word in force, and from
// the wide exports the name as the host's String.
void ExpectHostReport(const THostReport& R, const THostRecorder& Recorder) {
  EXPECT_EQ(R.Context, &Recorder) << R.Name;
  EXPECT_EQ(R.SizePadding[0] | R.SizePadding[1], 0) << R.Name;
  EXPECT_TRUE(SameControlWord(R.ControlWord, kHostControlWord))
      << R.Name << ": x87 control word " << std::hex << R.ControlWord;
  if (Recorder.Names() == TNameForm::HostString) {
    EXPECT_TRUE(R.NameIsHostString) << R.Name << ": not the host's String";
  }
}

class TWin32CaseHost : public TCaseHost {
 public:
  bool ExtendedWeights() const override { return true; }
  std::wstring DllPath() const override { return ModulePath(QuorvikDll()); }
  const TCaseRaised& LastRaised() const override { return fRaised; }

  // The arguments in 4-byte slots: a weight in three, the callback pair
  // (code, then context; no code for a script's nil) in two.
  int32_t Invoke(const TExportCall& Call, std::vector<TCaseReport>& Reports) override {
    const TCaseCallback& Callback = Call.CallbackOrNone();
    THostRecorder Recorder(Call.Shape, Call.Names);
    Answering(Recorder, Callback);
    TStackArgs Args;
    Call.LayOut(
        Args, [&](long double Weight) { Args.Extended(Weight); },
        [&] { Args.Ptr(Callback.Present ? Recorder.Code() : nullptr).Ptr(&Recorder); });
    const void* Code = QuorvikExport(Call.Name);
    EXPECT_NE(Code, nullptr) << Call.Name << " is not exported";
    const int32_t Result = CallCaught(Code, Args, Callback, fRaised);
    for (const THostReport& R : Recorder.Reports) {
      ExpectHostReport(R, Recorder);
      Reports.push_back(AsCase(R));
    }
    return Result;
  }

 private:
  TCaseRaised fRaised;
};

}  // namespace

TCaseHost& CaseHost() {
  static TWin32CaseHost Host;
  return Host;
}
