#pragma once
// The wide exports called as a setup script calls them, on top of the DLL
// harness: UTF-16 paths, and callbacks in the host's register convention
// whose Name is read the way the host reads a String argument.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "DllHarness.h"
#include "WideFiles.h"

// A callback report as a script sees it. NameIsHostString is false when the
// text did not carry the header of a constant host string (code page 1200,
// element size 2, reference count -1, its length).
struct TWideReport {
  TWideText Name;
  bool NameIsHostString = false;
  int32_t A = 0;  // check: OverallProgress; list: FileProgress
  long double FileSize = 0;
  int32_t B = 0;                      // check: FileProgress; list: TotalFiles
  int32_t FilesDone = 0, Status = 0;  // list only
};

// A recording callback: Answer gets the report and its number (from 1);
// absent, every report goes on.
struct TWideRecorder {
  std::vector<TWideReport> Reports;
  std::function<bool(const TWideReport&, std::size_t)> Answer;
  bool AnsiNames = false;  // the 8-bit exports' names, PAnsiChar
  // Raised at report number Raise.At, once it is recorded, instead of an
  // answer.
  TCaseRaise Raise;
  void* CheckCode() const;
  void* ListCode() const;
};

// The exports, loaded from the DLL.
int32_t GetFileHashW(const TWideText& FileName, const char** Hash, int32_t HashType,
                     TWideRecorder* Recorder);
int32_t CheckFileHashW(const TWideText& FileName, const TWideText& Expected, long double Weight,
                       TWideRecorder& Recorder, int32_t HashType);
int32_t CheckHashesFromFileW(const TWideText& List, const TWideText& Base, TWideRecorder& Recorder,
                             bool WriteLog);
// The 8-bit exports through the same recorder (AnsiNames set).
void CheckHashesFromFileA(const std::string& List, const std::string& Base, TWideRecorder& Recorder,
                          bool WriteLog);
int32_t CheckFileHashA(const std::string& FileName, const std::string& Expected, long double Weight,
                       TWideRecorder& Recorder, int32_t HashType);
