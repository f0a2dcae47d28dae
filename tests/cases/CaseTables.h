#pragma once
// The tables of cases that both DLLs run (SharedCaseTests.cpp): each row
// lays out its files, makes its calls through the DLL's driver (CaseHost.h)
// and says what the script must see: the result, the digest text, every
// report with its figures, and the log's lines without their time stamps.
// Rows name their fields (designated initializers); every field has a
// default, so a row names only what it needs.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "CaseHost.h"
#include "CaseScene.h"
#include "WideFiles.h"

// The case's scratch folder, which a row's answer may touch while the DLL
// waits for it.
struct TCaseFolder {
  std::string Folder, UnixFolder;  // the Windows path and the Unix path
};
// A row's answer to report number Number (from 1): true goes on.
using TFolderAnswer =
    std::function<bool(const TCaseReport& Report, std::size_t Number, const TCaseFolder& Where)>;

// Stops at report number Number (from 1), goes on at every other.
TFolderAnswer StopAtReport(std::size_t Number);
// Answers stop to every report.
TFolderAnswer AlwaysStop();

// --- GetFileHash.

struct TGetCase {
  std::string Label;
  std::vector<TSceneEntry> Scene = {};
  std::string Held = {};  // a scene file held open for writing by another handle
  TCasePath File = {};
  int32_t HashType = 1;
  int32_t Result = 0;
  // The digest text handed out: Hash itself, or, where OracleOf names a
  // fixture, the oracle's digest of it; AnyDigest: any digest text of the
  // type's length in uppercase hexadecimal.
  std::string Hash = {};
  std::string OracleOf = {};
  bool AnyDigest = false;
};
const std::vector<TGetCase>& GetFileHashCases();
// GoogleTest shows a row by its label.
inline void PrintTo(const TGetCase& Case, std::ostream* Out) { *Out << Case.Label; }

// --- CheckFileHash: a series of calls and the overall progress P between them.

// A report's figures, written as the callback's arguments stand:
// {OverallProgress, FileSize, FileProgress}.
struct TCheckFigures {
  int32_t Overall;
  long double Size;
  int32_t File;
};

inline constexpr int32_t kAnyOverall = std::numeric_limits<int32_t>::min() + 1;

// The expected text: Expected itself, a null pointer, or the oracle's
// digest of the fixture File for the call's type in one of its forms.
enum class TExpectedForm {
  Literal,
  Null,
  Oracle,
  Lower,          // A to F in lower case
  Mixed,          // every other digit in lower case
  LeadingBlank,   // a blank in front
  TrailingBlank,  // a blank behind
  OneShort,       // without its first digit
  OneMore,        // with a 0 behind
};

struct TCheckCall {
  TCasePath File = {};
  std::string Expected = {};
  TExpectedForm Form = TExpectedForm::Literal;
  long double Weight = 0;
  int32_t HashType = 1;
  bool Callback = true;       // false: the script passes nil
  TFolderAnswer Answer = {};  // empty: go on
  int32_t Result = 0;
  std::string Name = {};  // in every report
  std::vector<TCheckFigures> Reports = {};
  // P afterwards, read back through the DLL; kAnyOverall: not read.
  int32_t After = kAnyOverall;
  // Where the reports are too many to list: their number, and Reports
  // holds the first ones and then the last ones (LastCount of them).
  std::size_t ReportCount = 0;
  std::size_t LastCount = 0;
};

struct TCheckCase {
  std::string Label;
  int32_t StartAt = 0;  // P when the first call is made (0 to 999)
  // Weights that only an 80-bit extended float carries.
  bool NeedsExtended = false;
  std::vector<TSceneEntry> Scene = {};
  std::string Held = {};
  std::vector<TCheckCall> Calls = {};
};
const std::vector<TCheckCase>& CheckFileHashCases();
inline void PrintTo(const TCheckCase& Case, std::ostream* Out) { *Out << Case.Label; }

// --- CheckHashesFromFile: one batch, its reports and its log.

// A report as the callback's arguments stand: {Name, FileProgress,
// FileSize, TotalFiles, FilesDone, Status}.
struct TListFigures {
  std::string Name;
  int32_t FileProgress;
  long double Size;
  int32_t TotalFiles, FilesDone, Status;
};

struct TBatchCase {
  std::string Label;
  std::vector<TSceneEntry> Scene = {};  // the list among them
  std::string Held = {};
  std::string List = "files.md5";  // the list's name in the scene
  // The base folder; "{base}" stands for the scene's folder.
  std::string Base = "{base}";
  uint32_t WriteLog = 1;
  bool Callback = true;  // false: the script passes nil
  TFolderAnswer Answer = {};
  std::vector<TListFigures> Reports = {};
  // The lines of Hashes.log beside the list, each from just behind its time
  // stamp, "{base}" standing for the scene's folder; with LogWritten false
  // no log may be there.
  bool LogWritten = true;
  std::vector<std::string> Log = {};
  // The ANSI code page that the rows' 8-bit names are written in; 0: any.
  unsigned CodePage = 0;
};
const std::vector<TBatchCase>& BatchCases();
inline void PrintTo(const TBatchCase& Case, std::ostream* Out) { *Out << Case.Label; }

// A file line and the summary line of the log, from behind the time stamp.
std::string LogFileLine(const std::string& Path, const std::string& Expected,
                        const std::string& Calculated, const std::string& Status);
std::string LogSummaryLine(int Total, int Processed, int Ok, int Missing, int Bad);
inline constexpr char kLogInterrupted[] = ":  Check of files has been interrupted!";

// --- The wide exports: steps of calls on files named in every alphabet.

enum class TWideExport {
  GetFileHashW,
  CheckFileHashW,
  CheckHashesFromFileW,
  CheckFileHash,  // the 8-bit export in the same series (its path in ASCII)
};

// What a call expects of Hashes.log beside its list: its lines, no log,
// the earlier log (kEarlierLog) kept, or replaced.
enum class TLogExpect { Unchecked, Lines, Absent, Kept, Replaced };
inline constexpr char kEarlierLog[] = "an earlier log\r\n";

// In every path and log line, "{folder}" stands for the case's scratch
// folder and "{deep}" for a folder below it whose full path is DeepLength
// characters long.
struct TWideCall {
  TWideExport Export = TWideExport::GetFileHashW;
  // The file, or the batch's list; an empty text is the empty path.
  TWideText File = {};
  TWideText Base = {};  // the batch's base folder
  TWideText Expected = {};
  long double Weight = 100;
  int32_t HashType = 1;
  bool Callback = true;  // false: the script passes nil
  TFolderAnswer Answer = {};
  uint32_t WriteLog = 1;
  int32_t Result = 0;
  std::string Hash = {};                  // GetFileHashW's digest text; empty: not looked at
  std::vector<TCaseReport> Reports = {};  // names in UTF-8
  // Reports' number only, where ReportsCounted: their figures are not looked at.
  bool ReportsCounted = false;
  std::size_t ReportCount = 0;
  TLogExpect Log = TLogExpect::Unchecked;
  std::vector<std::string> LogLines = {};  // UTF-8, each from just behind its time stamp
  // Written before the call (files and the folders they need), and folders
  // made before it.
  std::vector<std::pair<TWideText, std::string>> Before = {};
  std::vector<TWideText> FoldersBefore = {};
};

struct TWideCase {
  std::string Label;
  std::vector<std::pair<TWideText, std::string>> Files = {};
  std::vector<TWideCall> Calls = {};
  std::size_t DeepLength = 0;
};
const std::vector<TWideCase>& WideCases();
inline void PrintTo(const TWideCase& Case, std::ostream* Out) { *Out << Case.Label; }

// Digest texts the tables share.
inline constexpr char kEmptyMd5[] = "D41D8CD98F00B204E9800998ECF8427E";
inline constexpr char kAbcSha1[] = "A9993E364706816ABA3E25717850C26C9CD0D89D";
inline constexpr char kAMd5[] = "0CC175B9C0F1B6A831C399E269772661";
inline constexpr char kAbcMd5[] = "900150983CD24FB0D6963F7D28E17F72";
inline constexpr char kBMd5[] = "92EB5FFEE6AE2FEC3AD71C777531578F";
inline constexpr char kAbcSha256[] =
    "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
inline constexpr char16_t kAbcSha256W[] =
    u"BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
inline constexpr char kAbcSha384[] =
    "CB00753F45A35E8BB5A03D699AC65007272C32AB0EDED163"
    "1A8B605A43FF5BED8086072BA1E7CC2358BAECA134C825A7";
// The three bytes abd.
inline constexpr char kAbdSha256[] =
    "A52D159F262B2C6DDB724A61840BEFC36EB30C88877A4030B65CBE86298449C9";
// 131072 and 300000 zero bytes.
inline constexpr char kZeros131072Md5[] = "0DFBE8AA4C20B52E1B8BF3CB6CBDF193";
inline constexpr char kZeros300000Md5[] = "4A21DE7A58FB8ECB9A1B1F08A3068269";
