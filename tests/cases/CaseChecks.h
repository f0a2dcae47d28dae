#pragma once
// The one checker of each table: lays out the case's scene, makes its calls
// through the driver and compares what the script saw with the row.
#include <optional>

#include "CaseHost.h"
#include "CaseTables.h"

void RunGetFileHashCase(const TGetCase& Case, TCaseHost& Host);
void RunCheckFileHashCase(const TCheckCase& Case, TCaseHost& Host);
void RunBatchCase(const TBatchCase& Case, TCaseHost& Host);
// Threads set: every CheckHashesFromFileW call of the case goes through
// CheckHashesFromFileExW with it instead, expecting what the row expects.
void RunWideCase(const TWideCase& Case, TCaseHost& Host,
                 std::optional<int32_t> Threads = std::nullopt);
// The scene of a batch row checked through CheckHashesFromFileW and then,
// laid out again, through CheckHashesFromFileExW with Threads: the same
// result, the same reports and the same log lines.
void RunBatchCaseThreaded(const TBatchCase& Case, TCaseHost& Host, int32_t Threads);

// What one wide batch gave: its result, its reports, and its log's lines
// without their stamps (none: no log).
struct TWideBatchRun {
  int32_t Result = 0;
  std::vector<TCaseReport> Reports;
  bool LogWritten = false;
  std::vector<std::string> LogLines;
};
// Threads empty: CheckHashesFromFileW; otherwise CheckHashesFromFileExW.
// The log beside the list is read and deleted (unless it is the list).
TWideBatchRun RunWideBatch(TCaseHost& Host, const TWideText& List, const TWideText& Base,
                           const TCaseCallback& Callback, uint32_t WriteLog,
                           std::optional<int32_t> Threads);
// GoogleTest expectations: Got is what Want is.
void ExpectSameBatch(const TWideBatchRun& Got, const TWideBatchRun& Want);

// A report as one comparable line, every figure in it.
std::string ReportLine(const TCaseReport& R);

// P as the library holds it, read from the report of an empty file with
// weight 0, which leaves it where it was.
int32_t OverallNow(TCaseHost& Host);
// Ends whatever series an earlier call left, then starts one at Overall
// (0 to 999): nothing but a completed series sets P back to 0.
void StartSeriesAt(TCaseHost& Host, int32_t Overall);
