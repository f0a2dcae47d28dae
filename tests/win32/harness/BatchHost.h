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
};

// CheckHashesFromFile(List, Base, recorder, WriteLog) with the host's control
// word loaded. Expects a clean call (20 bytes popped, registers kept, the
// control word given back) and every report made under the host's word with
// zero padding after its FileSize.
TBatchRun RunBatch(const std::string& List, const std::string& Base, uint32_t WriteLog,
                   TListAnswer Answer = {});

// A fresh scratch folder for one test. Relative names use backslashes.
class TFolder {
 public:
  explicit TFolder(const std::string& Name);
  const std::string& Path() const { return fPath; }  // Windows path, no trailing backslash
  std::string At(std::string_view Relative) const;   // Path() + "\" + Relative
  // Writes Bytes to Relative, making its folders; answers its path.
  std::string Put(std::string_view Relative, std::string_view Bytes) const;
  std::string Read(std::string_view Relative) const;
  bool Exists(std::string_view Relative) const;

 private:
  std::string fPath;
};

// The log's lines; text after the last CR LF fails the test.
std::vector<std::string> LogLines(const std::string& Bytes);
// A log line from just behind its "[...]" time stamp (so from its ":").
std::string WithoutStamp(const std::string& Line);
// The "[...]" time stamp at the start of a log line.
std::string StampOf(const std::string& Line);
// Text with every "{base}" replaced by Base.
std::string Expand(std::string Text, const std::string& Base);
