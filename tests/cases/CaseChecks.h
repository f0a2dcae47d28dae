#pragma once
// The one checker of each table: lays out the case's scene, makes its calls
// through the driver and compares what the script saw with the row.
#include "CaseHost.h"
#include "CaseTables.h"

void RunGetFileHashCase(const TGetCase& Case, TCaseHost& Host);
void RunCheckFileHashCase(const TCheckCase& Case, TCaseHost& Host);
void RunBatchCase(const TBatchCase& Case, TCaseHost& Host);
void RunWideCase(const TWideCase& Case, TCaseHost& Host);

// A report as one comparable line, every figure in it.
std::string ReportLine(const TCaseReport& R);

// P as the library holds it, read from the report of an empty file with
// weight 0, which leaves it where it was.
int32_t OverallNow(TCaseHost& Host);
// Ends whatever series an earlier call left, then starts one at Overall
// (0 to 999): nothing but a completed series sets P back to 0.
void StartSeriesAt(TCaseHost& Host, int32_t Overall);
