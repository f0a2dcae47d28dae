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
#include "WideHost.h"

namespace {

template <typename TFn>
const void* CodeOf(TFn Function) {
  EXPECT_NE(Function, nullptr) << "an export is missing";
  return reinterpret_cast<const void*>(Function);
}

TCaseReport FromCheck(const TCheckReport& R) {
  TCaseReport Report;
  Report.Name = R.Name;
  Report.A = R.OverallProgress;
  Report.FileSize = R.FileSize;
  Report.B = R.FileProgress;
  return Report;
}

TCaseReport FromList(const TListReport& R) {
  TCaseReport Report;
  Report.Name = R.Name;
  Report.A = R.FileProgress;
  Report.FileSize = R.FileSize;
  Report.B = R.TotalFiles;
  Report.FilesDone = R.FilesDone;
  Report.Status = R.Status;
  return Report;
}

TCaseReport FromWide(const TWideReport& R) {
  TCaseReport Report;
  Report.Name = ToUtf8(R.Name);
  Report.A = R.A;
  Report.FileSize = R.FileSize;
  Report.B = R.B;
  Report.FilesDone = R.FilesDone;
  Report.Status = R.Status;
  return Report;
}

// One call through the checked shim under the catcher: a call that
// returned is expected clean; one that a structured exception left is put
// in Raised, allowed only where the callback was told to raise, and the
// test program's control word is put back, which the shim had no chance to
// do. The result: EAX, or 0 after an exception.
int32_t CallCaught(const void* Code, const TStackArgs& Args, uint32_t ArgBytes,
                   const TCaseCallback& Callback, TCaseRaised& Raised) {
  Raised = {};
  TCallState State{};
  const uint16_t Own = CurrentControlWord();
  auto Body = [&] { State = CallChecked(Code, Args, kHostControlWord); };
  const TCatch C = Catching(Body);
  if (!C.Caught) {
    ExpectCleanCall(State, ArgBytes);
    return static_cast<int32_t>(State.Eax);
  }
  LoadControlWord(Own);
  Raised.Raised = true;
  Raised.Code = C.Seen.Code;
  Raised.Flags = C.Seen.Flags;
  Raised.Parameters.assign(
      C.Seen.Parameters,
      C.Seen.Parameters + std::min<uint32_t>(C.Seen.ParameterCount, kMaxExceptionParameters));
  EXPECT_NE(Callback.Raise.At, 0u)
      << "a structured exception left the export: code " << std::hex << C.Seen.Code;
  return 0;
}

// A wide export's call with Recorder as its callback; the reports handed
// back as the script saw them.
int32_t CallWide(const void* Code, TStackArgs& Args, uint32_t ArgBytes, TWideRecorder& Recorder,
                 const TCaseCallback& Callback, std::vector<TCaseReport>& Reports,
                 TCaseRaised& Raised) {
  const int32_t Result = CallCaught(Code, Args, ArgBytes, Callback, Raised);
  for (const TWideReport& R : Recorder.Reports) {
    EXPECT_TRUE(R.NameIsHostString) << ToUtf8(R.Name) << ": not the host's String";
    Reports.push_back(FromWide(R));
  }
  return Result;
}

void Answering(TWideRecorder& Recorder, const TCaseCallback& Callback) {
  if (Callback.Answer) {
    Recorder.Answer = [&Callback](const TWideReport& R, std::size_t Number) {
      return Callback.Answer(FromWide(R), Number);
    };
  }
  Recorder.Raise = Callback.Raise;
}

// The 8-bit exports' recorders answer and raise as the case says.
template <typename TReport, typename TFrom>
void Answering(TRecorder<TReport>& Recorder, const TCaseCallback& Callback, TFrom From) {
  if (Callback.Answer) {
    Recorder.Answer = [&Recorder, &Callback, From](const TReport& R) {
      return Callback.Answer(From(R), Recorder.Reports.size());
    };
  }
  if (Callback.Raise.At != 0) Recorder.RaiseAt(Callback.Raise.At - 1, Callback.Raise);
}

// The report as the host's callback received it: the pair's context, zero
// padding behind its FileSize, the host's control word in force.
template <typename TReport>
void ExpectHostReport(const TReport& R, const void* Context) {
  EXPECT_EQ(R.Context, Context) << R.Name;
  EXPECT_EQ(R.SizePadding[0] | R.SizePadding[1], 0) << R.Name;
  EXPECT_TRUE(SameControlWord(R.ControlWord, kHostControlWord))
      << R.Name << ": x87 control word " << std::hex << R.ControlWord;
}

class TWin32CaseHost : public TCaseHost {
 public:
  bool ExtendedWeights() const override { return true; }
  std::wstring DllPath() const override { return ModulePath(QuorvikDll()); }
  const TCaseRaised& LastRaised() const override { return fRaised; }

  int32_t GetFileHash(const char* FileName, const char** Hash, int32_t HashType) override {
    fRaised = {};
    return CallGetFileHash(FileName, Hash, HashType, kHostControlWord);
  }

  int32_t CheckFileHash(const char* FileName, const char* ExpectedHash, long double Weight,
                        const TCaseCallback& Callback, std::vector<TCaseReport>& Reports,
                        int32_t HashType) override {
    TCheckRecorder Recorder;
    Answering(Recorder, Callback, FromCheck);
    TStackArgs Args;
    Args.Ptr(FileName).Ptr(ExpectedHash).Extended(Weight);
    Args.Ptr(Recorder.Code()).Ptr(Recorder.Context()).Int(HashType);
    const int32_t Result =
        CallCaught(CodeOf(QuorvikExports().CheckFileHash), Args, 32, Callback, fRaised);
    for (const TCheckReport& R : Recorder.Reports) {
      ExpectHostReport(R, &Recorder);
      Reports.push_back(FromCheck(R));
    }
    return Result;
  }

  void CheckHashesFromFile(const char* ListFileName, const char* BaseFolder,
                           const TCaseCallback& Callback, std::vector<TCaseReport>& Reports,
                           uint32_t WriteLog) override {
    TListRecorder Recorder;
    Answering(Recorder, Callback, FromList);
    TStackArgs Args;
    Args.Ptr(ListFileName ? ListFileName : "").Ptr(BaseFolder ? BaseFolder : "");
    Args.Ptr(Recorder.Code()).Ptr(Recorder.Context()).Int(static_cast<int32_t>(WriteLog));
    CallCaught(CodeOf(QuorvikExports().CheckHashesFromFile), Args, 20, Callback, fRaised);
    for (const TListReport& R : Recorder.Reports) {
      ExpectHostReport(R, &Recorder);
      Reports.push_back(FromList(R));
    }
  }

  int32_t GetFileHashW(const char16_t* FileName, const char** Hash, int32_t HashType,
                       const TCaseCallback& Callback, std::vector<TCaseReport>& Reports) override {
    TWideRecorder Recorder;
    Answering(Recorder, Callback);
    TStackArgs Args;
    Args.Ptr(FileName).Ptr(Hash).Int(HashType);
    Args.Ptr(Callback.Present ? Recorder.CheckCode() : nullptr).Ptr(&Recorder);
    return CallWide(CodeOf(QuorvikExports().GetFileHashW), Args, 20, Recorder, Callback, Reports,
                    fRaised);
  }

  int32_t CheckFileHashW(const char16_t* FileName, const char16_t* ExpectedHash, long double Weight,
                         const TCaseCallback& Callback, std::vector<TCaseReport>& Reports,
                         int32_t HashType) override {
    TWideRecorder Recorder;
    Answering(Recorder, Callback);
    TStackArgs Args;
    Args.Ptr(FileName).Ptr(ExpectedHash).Extended(Weight);
    Args.Ptr(Callback.Present ? Recorder.CheckCode() : nullptr).Ptr(&Recorder).Int(HashType);
    return CallWide(CodeOf(QuorvikExports().CheckFileHashW), Args, 32, Recorder, Callback, Reports,
                    fRaised);
  }

  int32_t CheckHashesFromFileW(const char16_t* ListFileName, const char16_t* BaseFolder,
                               const TCaseCallback& Callback, std::vector<TCaseReport>& Reports,
                               uint32_t WriteLog) override {
    TWideRecorder Recorder;
    Answering(Recorder, Callback);
    TStackArgs Args;
    Args.Ptr(ListFileName).Ptr(BaseFolder);
    Args.Ptr(Callback.Present ? Recorder.ListCode() : nullptr).Ptr(&Recorder);
    Args.Int(static_cast<int32_t>(WriteLog));
    return CallWide(CodeOf(QuorvikExports().CheckHashesFromFileW), Args, 20, Recorder, Callback,
                    Reports, fRaised);
  }

 private:
  TCaseRaised fRaised;
};

}  // namespace

TCaseHost& CaseHost() {
  static TWin32CaseHost Host;
  return Host;
}
