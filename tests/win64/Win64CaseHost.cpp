// The shared tables' driver for Quorvik64.dll: every export through the
// model of the 64-bit host (HostModel.h), in the x64 convention with the
// callee-saved registers holding sentinels and the host's MXCSR and x87
// control word in force, every call expected clean (the registers, RSP,
// MXCSR and the control word as they were); the callbacks in the engine's
// convention, each report expected with the pair's context, the host's
// MXCSR and control word in force, the stack aligned for a call and, from
// the wide exports, the name as the engine's String.
#include <gtest/gtest.h>

#include <algorithm>

#include "CaseFiles.h"
#include "CaseHost.h"
#include "HostModel.h"
#include "Utf8.h"

namespace {

TCaseReport FromModel(const TModelReport& R, TNameForm Names) {
  TCaseReport Report;
  Report.Name = Names == TNameForm::Ansi ? R.AnsiName : EncodeUtf8(R.Name);
  CopyFigures(R, Report);
  return Report;
}

// One script function for one call, answering through the case's answer.
class TCaseCallbackModel {
 public:
  TCaseCallbackModel(TCallbackShape Shape, TNameForm Names, const TCaseCallback& Callback)
      : fNames(Names), fCallback(Callback), fModel(Shape, Names), fNil{nullptr, &fModel} {
    if (Callback.Answer) {
      fModel.Answer = [this](const TModelReport& R, std::size_t Number) {
        return fCallback.Answer(FromModel(R, fNames), Number);
      };
    }
    const TCaseRaise& Raise = Callback.Raise;
    if (Raise.At != 0) {
      fModel.RaiseAt = static_cast<int>(Raise.At - 1);
      fModel.RaiseCode = Raise.Code;
      fModel.RaiseFlags = Raise.Flags;
      fModel.RaiseParameters.assign(Raise.Parameters.begin(), Raise.Parameters.end());
      fModel.FaultAddress = Raise.WriteFault ? Raise.FaultAddress : 0;
    }
  }
  // What the host passes: the address of its pair, or of a pair with no code
  // for a script's nil.
  const TCallbackPair& Pair() const { return fCallback.Present ? fModel.Pair() : fNil; }

  // The boundary around the call and every report; the reports as the
  // script saw them.
  // Where the callback was told to raise or the call may fail, Raised has
  // what left the call: the exception, or nothing when it returned.
  int32_t Finish(const TModelCall& Call, std::vector<TCaseReport>& Reports,
                 TCaseRaised& Raised) const {
    Raised = {};
    if ((fCallback.Raise.At == 0 && !fCallback.MayFail) || Call.Returned) {
      ExpectCleanCall(Call);
    } else {
      Raised.Raised = true;
      Raised.Code = Call.Code;
      Raised.Flags = Call.Flags;
      Raised.Parameters.assign(
          Call.Parameters,
          Call.Parameters + std::min<DWORD>(Call.ParameterCount, EXCEPTION_MAXIMUM_PARAMETERS));
      // The host's handler runs with the host's settings.
      EXPECT_EQ(Call.MxcsrAfter, kHostMxcsr) << std::hex << "MXCSR after the raise";
    }
    for (const TModelReport& R : fModel.Reports) {
      const std::string Name = FromModel(R, fNames).Name;
      EXPECT_EQ(R.Context, &fModel) << Name;
      EXPECT_EQ(R.Mxcsr, kHostMxcsr) << Name << std::hex << ": MXCSR " << R.Mxcsr;
      EXPECT_EQ(R.ControlWord & 0x1F3F, kHostControlWord & 0x1F3F)
          << Name << std::hex << ": x87 control word " << R.ControlWord;
      EXPECT_EQ(R.EntryRsp % 16, 8u) << Name << ": stack not aligned at the call";
      Reports.push_back(FromModel(R, fNames));
    }
    EXPECT_EQ(fModel.NameDefect, "") << "a name that is not the engine's String";
    return Raised.Raised ? 0 : static_cast<int32_t>(Call.Rax);
  }

 private:
  TNameForm fNames;
  const TCaseCallback& fCallback;
  TModelCallback fModel;
  TCallbackPair fNil;
};

const void* Export(const char* Name) {
  const void* Code = ModelExport(Name);
  EXPECT_NE(Code, nullptr) << Name << " is not exported";
  return Code;
}

class TWin64CaseHost : public TCaseHost {
 public:
  // The 64-bit host's Extended is a Double.
  bool ExtendedWeights() const override { return false; }
  std::wstring DllPath() const override { return ModulePath(ModelDll()); }
  const TCaseRaised& LastRaised() const override { return fRaised; }

  // The arguments by position: a weight as a double, the callback as the
  // address of its pair.
  int32_t Invoke(const TExportCall& Call, std::vector<TCaseReport>& Reports) override {
    TCaseCallbackModel Model(Call.Shape, Call.Names, Call.CallbackOrNone());
    TModelArgs Args;
    Call.LayOut(
        Args, [&](long double Weight) { Args.Double(static_cast<double>(Weight)); },
        [&] { Args.Callback(Model.Pair()); });
    return Model.Finish(CallModel(Export(Call.Name), Args), Reports, fRaised);
  }

 private:
  TCaseRaised fRaised;
};

}  // namespace

TCaseHost& CaseHost() {
  static TWin64CaseHost Host;
  return Host;
}
