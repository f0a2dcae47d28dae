// The shared tables' driver for Quorvik.dll: every export through the
// checked stdcall shim under the host's x87 control word, expecting its
// argument bytes popped and EBX, ESI, EDI and EBP kept; the callbacks in
// the host's register convention, each report expected with the pair's
// context, zero padding behind its FileSize, the host's control word in
// force and, from the wide exports, its name as the host's String.
#include <gtest/gtest.h>

#include "BatchHost.h"
#include "CaseHost.h"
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

// A wide export's call through the shim with Recorder as its callback;
// the reports handed back as the script saw them.
int32_t CallWide(const void* Code, TStackArgs& Args, uint32_t ArgBytes, TWideRecorder& Recorder,
                 std::vector<TCaseReport>& Reports) {
  const TCallState State = CallChecked(Code, Args, kHostControlWord);
  ExpectCleanCall(State, ArgBytes);
  for (const TWideReport& R : Recorder.Reports) {
    EXPECT_TRUE(R.NameIsHostString) << ToUtf8(R.Name) << ": not the host's String";
    Reports.push_back(FromWide(R));
  }
  return static_cast<int32_t>(State.Eax);
}

void Answering(TWideRecorder& Recorder, const TCaseCallback& Callback) {
  if (Callback.Answer) {
    Recorder.Answer = [&Callback](const TWideReport& R, std::size_t Number) {
      return Callback.Answer(FromWide(R), Number);
    };
  }
}

class TWin32CaseHost : public TCaseHost {
 public:
  bool ExtendedWeights() const override { return true; }

  int32_t GetFileHash(const char* FileName, const char** Hash, int32_t HashType) override {
    return CallGetFileHash(FileName, Hash, HashType, kHostControlWord);
  }

  int32_t CheckFileHash(const char* FileName, const char* ExpectedHash, long double Weight,
                        const TCaseCallback& Callback, std::vector<TCaseReport>& Reports,
                        int32_t HashType) override {
    TCheckRecorder Recorder;
    if (Callback.Answer) {
      Recorder.Answer = [&](const TCheckReport& R) {
        return Callback.Answer(FromCheck(R), Recorder.Reports.size());
      };
    }
    const int32_t Result =
        CallCheckFileHash(FileName, ExpectedHash, Weight, Recorder, HashType, kHostControlWord);
    for (const TCheckReport& R : Recorder.Reports) {
      EXPECT_EQ(R.Context, static_cast<const void*>(&Recorder)) << R.Name;
      EXPECT_EQ(R.SizePadding[0] | R.SizePadding[1], 0) << R.Name;
      EXPECT_TRUE(SameControlWord(R.ControlWord, kHostControlWord))
          << R.Name << ": x87 control word " << std::hex << R.ControlWord;
      Reports.push_back(FromCheck(R));
    }
    return Result;
  }

  void CheckHashesFromFile(const char* ListFileName, const char* BaseFolder,
                           const TCaseCallback& Callback, std::vector<TCaseReport>& Reports,
                           uint32_t WriteLog) override {
    TListAnswer Answer;
    if (Callback.Answer) {
      Answer = [&](const TListReport& R, std::size_t Number) {
        return Callback.Answer(FromList(R), Number);
      };
    }
    const TBatchRun Run =
        RunBatch(ListFileName ? ListFileName : "", BaseFolder ? BaseFolder : "", WriteLog, Answer);
    for (const TListReport& R : Run.Reports) {
      EXPECT_EQ(R.Context, Run.Context) << R.Name;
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
    return CallWide(CodeOf(QuorvikExports().GetFileHashW), Args, 20, Recorder, Reports);
  }

  int32_t CheckFileHashW(const char16_t* FileName, const char16_t* ExpectedHash, long double Weight,
                         const TCaseCallback& Callback, std::vector<TCaseReport>& Reports,
                         int32_t HashType) override {
    TWideRecorder Recorder;
    Answering(Recorder, Callback);
    TStackArgs Args;
    Args.Ptr(FileName).Ptr(ExpectedHash).Extended(Weight);
    Args.Ptr(Callback.Present ? Recorder.CheckCode() : nullptr).Ptr(&Recorder).Int(HashType);
    return CallWide(CodeOf(QuorvikExports().CheckFileHashW), Args, 32, Recorder, Reports);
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
    return CallWide(CodeOf(QuorvikExports().CheckHashesFromFileW), Args, 20, Recorder, Reports);
  }
};

}  // namespace

TCaseHost& CaseHost() {
  static TWin32CaseHost Host;
  return Host;
}
