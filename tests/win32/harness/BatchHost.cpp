/*
 * Runs one batch check through the checked shim and returns the machine state with the reports
 * that the callback recorded. Failed expectations do not stop it, so the caller gets a TBatchRun
 * either way.
 */
#include "BatchHost.h"

#include <gtest/gtest.h>

TBatchRun RunBatch(const std::string& List, const std::string& Base, uint32_t WriteLog,
                   TListAnswer Answer) {
  TBatchRun Run{};
  const void* Code = reinterpret_cast<const void*>(QuorvikExports().CheckHashesFromFile);
  if (Code == nullptr) {
    ADD_FAILURE() << "CheckHashesFromFile is not exported";
    return Run;
  }
  TListRecorder Recorder;
  if (Answer) {
    Recorder.Answer = [&](const TListReport& Report) {
      // The recorder stores a report before asking for its answer, so the size is already 1 at the
      // first.
      return Answer(Report, Recorder.Reports.size());
    };
  }
  TStackArgs Args;
  Args.Ptr(List.c_str()).Ptr(Base.c_str()).Ptr(Recorder.Code()).Ptr(Recorder.Context());
  Args.Int(static_cast<int32_t>(WriteLog));
  Run.State = CallChecked(Code, Args, kHostControlWord);
  ExpectCleanCall(Run.State, 20);
  for (const TListReport& Report : Recorder.Reports) {
    EXPECT_TRUE(SameControlWord(Report.ControlWord, kHostControlWord))
        << Report.Name << ": x87 control word " << std::hex << Report.ControlWord;
    EXPECT_EQ(Report.SizePadding[0] | Report.SizePadding[1], 0) << Report.Name;
  }
  Run.Reports = std::move(Recorder.Reports);
  // The recorder ends with this function: use the pointer only to compare with each report's
  // Context.
  Run.Context = Recorder.Context();
  return Run;
}
