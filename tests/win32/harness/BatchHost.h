#pragma once
// CheckHashesFromFile called as a setup script would call it, on top of the
// DLL harness: the checked stdcall shim and the recording list progress
// callback.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "DllHarness.h"

// The answer to report number Call (counted from 1); absent: always go on.
using TListAnswer = std::function<bool(const TListReport& Report, std::size_t Call)>;

struct TBatchRun {
  std::vector<TListReport> Reports;
  TCallState State;
  const void* Context = nullptr;  // the recorder's: every report must carry it
};

// CheckHashesFromFile(List, Base, recorder, WriteLog) with the host's control
// word loaded. Expects a clean call (20 bytes popped, registers kept, the
// control word given back) and every report made under the host's word with
// zero padding after its FileSize.
TBatchRun RunBatch(const std::string& List, const std::string& Base, uint32_t WriteLog,
                   TListAnswer Answer = {});
