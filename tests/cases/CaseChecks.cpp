/*
 * Runs the table rows against a host that calls the DLL's exports and compares what comes back. A
 * runner sets up a scene or scratch folder, expands the row's paths, makes the calls and then
 * checks result, reports, log and released files, as far as the row asks for them. Rows for
 * CheckFileHash share the DLL's overall progress, which lives on between calls, so their runners
 * first bring it to a known start through StartSeriesAt. The batch runners judge by reports and
 * log; the threaded one compares two exports with each other instead of with the row.
 */
#include "CaseChecks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "HashTypeTable.h"
#include "ResultCodes.h"

namespace {

// Turns a row's answer, which wants the scene's folders, into the two-argument one that the
// recorder calls. The lambda holds copies of the answer and of both paths, so it does not refer
// back to the row or the scene. A row without an answer leaves Callback.Answer as it was
// constructed.
TCaseCallback Bound(bool Present, const TFolderAnswer& Answer, const TScene& Scene) {
  TCaseCallback Callback;
  Callback.Present = Present;
  if (Answer) {
    const TCaseFolder Where{Scene.Folder(), Scene.UnixFolder()};
    Callback.Answer = [Answer, Where](const TCaseReport& Report, std::size_t Number) {
      return Answer(Report, Number, Where);
    };
  }
  return Callback;
}

// Checks the form of a digest, not its value: the exact length for the hash type, with digits and
// upper-case A to F. Lower-case digits fail, and so does a hash type without a row in the table.
bool IsDigestText(const std::string& Text, int32_t HashType) {
  const THashTypeRow* Row = FindHashTypeRow(HashType);
  if (Row == nullptr || Text.size() != static_cast<std::size_t>(Row->TextLength)) return false;
  for (const char C : Text) {
    if (!std::isdigit(static_cast<unsigned char>(C)) && (C < 'A' || C > 'F')) return false;
  }
  return true;
}

// Lowers the characters at 0, Step, 2 * Step and so on: Step 1 takes the whole text, while Step 2
// makes "0CC175B9" into "0Cc175b9". Step must be at least 1, or the loop does not advance.
std::string Lowered(std::string Text, std::size_t Step) {
  for (std::size_t I = 0; I < Text.size(); I += Step) {
    Text[I] = static_cast<char>(std::tolower(static_cast<unsigned char>(Text[I])));
  }
  return Text;
}

// Derives the expected text from the oracle's digest of the called file, so that rows need not
// spell it out. Literal and Null return before the oracle is asked; for Null the text serves the
// failure message alone, since the caller passes a null pointer.
std::string ExpectedText(const TCheckCall& Call) {
  if (Call.Form == TExpectedForm::Literal || Call.Form == TExpectedForm::Null) return Call.Expected;
  const std::string Digest = OracleDigest(Call.File.Name, Call.HashType);
  switch (Call.Form) {
    case TExpectedForm::Lower:
      return Lowered(Digest, 1);
    case TExpectedForm::Mixed:
      return Lowered(Digest, 2);
    case TExpectedForm::LeadingBlank:
      return " " + Digest;
    case TExpectedForm::TrailingBlank:
      return Digest + " ";
    case TExpectedForm::OneShort:
      // Drops the first digit, so an MD5 text of 32 characters becomes one of 31; OneMore makes it
      // 33.
      return Digest.substr(1);
    case TExpectedForm::OneMore:
      return Digest + "0";
    default:
      return Digest;
  }
}

void ExpectCheckReport(const TCaseReport& Got, const std::string& Name, const TCheckFigures& Want,
                       std::size_t Index) {
  EXPECT_EQ(Got.Name, Name) << "report " << Index;
  EXPECT_EQ(Got.OverallProgress, Want.Overall) << "report " << Index;
  EXPECT_EQ(Got.FileSize, Want.Size) << "report " << Index;
  EXPECT_EQ(Got.FileProgress, Want.File) << "report " << Index;
}

// A ReportCount of 0 means that the row lists its reports in full, so an empty list then demands
// that there were none. Otherwise the row gives the total, the first reports and the last
// LastCount ones, and those between are not compared. LastCount must not exceed the number of
// rows, as the subtraction below is unsigned.
void ExpectCheckReports(const TCheckCall& Call, const std::vector<TCaseReport>& Reports) {
  if (Call.ReportCount == 0) {
    ASSERT_EQ(Reports.size(), Call.Reports.size());
    for (std::size_t I = 0; I < Reports.size(); ++I) {
      ExpectCheckReport(Reports[I], Call.Name, Call.Reports[I], I);
    }
    return;
  }
  // The count is asserted before any indexing, because the loops below read Reports at positions
  // taken from the row.
  ASSERT_EQ(Reports.size(), Call.ReportCount);
  const std::size_t First = Call.Reports.size() - Call.LastCount;
  for (std::size_t I = 0; I < First; ++I) {
    ExpectCheckReport(Reports[I], Call.Name, Call.Reports[I], I);
  }
  for (std::size_t I = 0; I < Call.LastCount; ++I) {
    // With five rows, LastCount 2 and ReportCount 100, First is 3: rows 0 to 2 meet reports 0 to
    // 2, and rows 3 and 4 meet reports 98 and 99.
    const std::size_t At = Call.ReportCount - Call.LastCount + I;
    ExpectCheckReport(Reports[At], Call.Name, Call.Reports[First + I], At);
  }
}

// Every report as one line, so that a difference shows the whole sequence;
// and the sizes exactly, beyond what a line shows.
void ExpectReports(const std::vector<TCaseReport>& Reports,
                   const std::vector<TCaseReport>& Expected) {
  std::vector<std::string> Got, Want;
  for (const TCaseReport& R : Reports) Got.push_back(ReportLine(R));
  for (const TCaseReport& R : Expected) Want.push_back(ReportLine(R));
  EXPECT_THAT(Got, ::testing::ElementsAreArray(Want));
  // The shorter length bounds the loop, since a difference in count has been recorded above
  // without ending the function.
  for (std::size_t I = 0; I < std::min(Reports.size(), Expected.size()); ++I) {
    EXPECT_EQ(Reports[I].FileSize, Expected[I].FileSize) << "report " << I + 1;
  }
}

// The list callback has no overall progress, so that field keeps its default here and
// ExpectReports compares it with what the recorder left in it.
std::vector<TCaseReport> AsReports(const std::vector<TListFigures>& Figures) {
  std::vector<TCaseReport> Reports;
  for (const TListFigures& F : Figures) {
    Reports.push_back({.Name = F.Name,
                       .FileSize = F.Size,
                       .FileProgress = F.FileProgress,
                       .TotalFiles = F.TotalFiles,
                       .FilesDone = F.FilesDone,
                       .Status = F.Status});
  }
  return Reports;
}

// The log's lines without their time stamps, "{base}" of the rows made
// Folder.
void ExpectLog(const std::string& LogPath, const std::vector<std::string>& Expected,
               const std::string& Folder) {
  std::vector<std::string> Lines, Want;
  // Stamps are cut from the lines read, not from the rows, which LogFileLine and LogSummaryLine
  // begin at the colon after the stamp.
  for (const std::string& Line : LogLines(ReadFileText(LogPath))) {
    Lines.push_back(WithoutStamp(Line));
  }
  for (const std::string& Line : Expected) Want.push_back(Expand(Line, Folder));
  EXPECT_THAT(Lines, ::testing::ElementsAreArray(Want));
}

// Each search starts again at the beginning, so By must not contain Token, or the loop would not
// end. An empty By simply removes the token.
TWideText Replaced(TWideText Text, const TWideText& Token, const TWideText& By) {
  for (std::size_t At; (At = Text.find(Token)) != TWideText::npos;) {
    Text.replace(At, Token.size(), By);
  }
  return Text;
}

// A folder whose full path is exactly Length code units, made of parts of
// at most 80 (every file system below Wine takes 255 bytes a part, and a
// CJK letter is three).
TWideText FolderOfLength(const TWideText& Base, std::size_t Length) {
  TWideText Path = Base;
  const TWideText Letters = u"Łódź中文Ελληνικά αρχεία";
  while (Path.size() < Length) {
    TWideText Part;
    // One unit is kept back for the backslash. From a base of 100 units to a length of 300 the
    // parts take 80, 80 and 37 units, so the path grows to 181, 262 and 300.
    const std::size_t Left = Length - Path.size() - 1;
    for (std::size_t I = 0; I < std::min<std::size_t>(Left, 80); ++I) {
      Part.push_back(Letters[I % Letters.size()]);
    }
    // No part may end with a blank, which Windows drops.
    if (Part.back() == u' ') Part.back() = u'x';
    Path += u"\\" + Part;
  }
  MakeFolders(Path);
  return Path;
}

}  // namespace

// The size is narrowed to double because std::to_string would otherwise print it through another
// overload; ExpectReports therefore compares the sizes once more, unrounded.
std::string ReportLine(const TCaseReport& R) {
  return R.Name + ", " + std::to_string(R.OverallProgress) + ", " +
         std::to_string(static_cast<double>(R.FileSize)) + ", " + std::to_string(R.FileProgress) +
         ", " + std::to_string(R.TotalFiles) + ", " + std::to_string(R.FilesDone) + ", " +
         std::to_string(R.Status);
}

// Reads the DLL's overall progress from the first report of a check with weight 0.
// RunCheckFileHashCase probes in the middle of a series, so the probe must not move the figure.
// Without any report the lowest int32_t comes back, which no expected progress matches.
int32_t OverallNow(TCaseHost& Host) {
  std::vector<TCaseReport> Reports;
  Host.CheckFileHash(Fixture("empty.bin").c_str(), "", 0, {}, Reports, 1);
  return Reports.empty() ? std::numeric_limits<int32_t>::min() : Reports[0].OverallProgress;
}

// Weights are in percent and progress in thousandths, hence the tens. At 250 a check of weight 75
// fills the series up to 1000, from where the next one starts at 0; a wanted start of 437 then
// takes a check of weight 43.7. The last line confirms that the figure was reached.
void StartSeriesAt(TCaseHost& Host, int32_t Overall) {
  std::vector<TCaseReport> Reports;
  const std::string Empty = Fixture("empty.bin");
  const int32_t Now = OverallNow(Host);
  if (Now != 0) Host.CheckFileHash(Empty.c_str(), "", (1000.0L - Now) / 10, {}, Reports, 1);
  if (Overall != 0) Host.CheckFileHash(Empty.c_str(), "", Overall / 10.0L, {}, Reports, 1);
  ASSERT_EQ(OverallNow(Host), Overall);
}

void RunGetFileHashCase(const TGetCase& Case, TCaseHost& Host) {
  TScene Scene(Case.Label, Case.Scene, Case.Held);
  // A recognizable start value: if the export leaves the pointer alone, the text "unset" fails the
  // comparisons below.
  const char* Hash = "unset";
  EXPECT_EQ(Host.GetFileHash(Scene.CStr(Case.File), &Hash, Case.HashType), Case.Result);
  ASSERT_NE(Hash, nullptr);
  if (Case.Result == kResultOk) {
    EXPECT_TRUE(IsDigestText(Hash, Case.HashType)) << Hash;
  }
  // The oracle's digest takes precedence over the row's literal text. With AnyDigest set and no
  // oracle file, the form checked above is all that is asked of a good result.
  if (!Case.OracleOf.empty()) {
    EXPECT_EQ(std::string(Hash), OracleDigest(Case.OracleOf, Case.HashType));
  } else if (!Case.AnyDigest) {
    EXPECT_EQ(std::string(Hash), Case.Hash);
  }
  Scene.ExpectFilesReleased();
  EXPECT_TRUE(Scene.ReleaseHeld()) << "the held file is left held by the DLL";
}

// The calls of a row run in order and without a reset between them, so each starts at the overall
// progress that the one before left.
void RunCheckFileHashCase(const TCheckCase& Case, TCaseHost& Host) {
  StartSeriesAt(Host, Case.StartAt);
  TScene Scene(Case.Label, Case.Scene, Case.Held);
  for (std::size_t I = 0; I < Case.Calls.size(); ++I) {
    const TCheckCall& Call = Case.Calls[I];
    SCOPED_TRACE("call " + std::to_string(I + 1));
    const std::string Expected = ExpectedText(Call);
    std::vector<TCaseReport> Reports;
    EXPECT_EQ(Host.CheckFileHash(Scene.CStr(Call.File),
                                 Call.Form == TExpectedForm::Null ? nullptr : Expected.c_str(),
                                 Call.Weight, Bound(Call.Callback, Call.Answer, Scene), Reports,
                                 Call.HashType),
              Call.Result)
        << "expected text '" << Expected << "'";
    ExpectCheckReports(Call, Reports);
    // The probe collects its reports in a vector of its own, so it adds nothing to those of the
    // call. kAnyOverall skips it.
    if (Call.After != kAnyOverall) {
      EXPECT_EQ(OverallNow(Host), Call.After);
    }
  }
  Scene.ExpectFilesReleased();
  EXPECT_TRUE(Scene.ReleaseHeld()) << "the held file is left held by the DLL";
}

void RunBatchCase(const TBatchCase& Case, TCaseHost& Host) {
  if (Case.CodePage != 0) {
    // Ends the case before a scene is made, as names with bytes above 0x7F would mean other files
    // under another code page. A row with 0 runs under any.
    ASSERT_EQ(GetACP(), Case.CodePage) << "the rows' names are those of this code page";
  }
  TScene Scene(Case.Label, Case.Scene, Case.Held, true);
  const std::string List = Scene.Folder() + "\\" + Case.List;
  const std::string Base = Expand(Case.Base, Scene.Folder());
  // The log is looked for beside the list, not in the base folder, which some rows set to a
  // subfolder.
  const std::string Log = Scene.Folder() + "\\Hashes.log";
  std::vector<TCaseReport> Reports;
  Host.CheckHashesFromFile(List.c_str(), Base.c_str(), Bound(Case.Callback, Case.Answer, Scene),
                           Reports, Case.WriteLog);
  ExpectReports(Reports, AsReports(Case.Reports));
  if (Case.LogWritten) {
    ExpectLog(Log, Case.Log, Scene.Folder());
  } else {
    EXPECT_EQ(GetFileAttributesW(Wide(Log).c_str()), INVALID_FILE_ATTRIBUTES)
        << "a log was written";
  }
  Scene.ExpectFilesReleased();
  EXPECT_TRUE(Scene.ReleaseHeld()) << "the held file is left held by the DLL";
}

// Without Threads the call goes through CheckHashesFromFileW, with a value through
// CheckHashesFromFileExW; the rest is the same for both.
TWideBatchRun RunWideBatch(TCaseHost& Host, const TWideText& List, const TWideText& Base,
                           const TCaseCallback& Callback, uint32_t WriteLog,
                           std::optional<int32_t> Threads) {
  TWideBatchRun Run;
  Run.Result = Threads ? Host.CheckHashesFromFileExW(List.c_str(), Base.c_str(), Callback,
                                                     Run.Reports, WriteLog, *Threads)
                       : Host.CheckHashesFromFileW(List.c_str(), Base.c_str(), Callback,
                                                   Run.Reports, WriteLog);
  // The folder of the list, its backslash included. For a list without a backslash, npos + 1 wraps
  // to 0 and the bare log name remains.
  const TWideText Log = List.substr(0, List.rfind(u'\\') + 1) + u"Hashes.log";
  Run.LogWritten = FileThere(Log);
  if (Run.LogWritten) {
    // The lines are read before the log is deleted, so that a later run in the same folder cannot
    // take this log for its own.
    Run.LogLines = WideLogLines(Log);
    // A list named Hashes.log has become the log: it stays for the next run.
    if (Log != List) DeleteFileW(AsWide(Log).c_str());
  }
  return Run;
}

void ExpectSameBatch(const TWideBatchRun& Got, const TWideBatchRun& Want) {
  EXPECT_EQ(Got.Result, Want.Result);
  ExpectReports(Got.Reports, Want.Reports);
  // Compared apart from the lines, because an empty log and no log both give no lines.
  EXPECT_EQ(Got.LogWritten, Want.LogWritten);
  EXPECT_THAT(Got.LogLines, ::testing::ElementsAreArray(Want.LogLines));
}

// The first pass, without a thread count, becomes the standard for the second. The row's own
// reports and log lines are not consulted here; RunBatchCase does that.
void RunBatchCaseThreaded(const TBatchCase& Case, TCaseHost& Host, int32_t Threads) {
  std::optional<TWideBatchRun> Want;
  for (const std::optional<int32_t> Through : {std::optional<int32_t>(), std::optional(Threads)}) {
    SCOPED_TRACE(Through ? "CheckHashesFromFileExW" : "CheckHashesFromFileW");
    // Each pass gets a fresh scene, since a run can change its files: a list named Hashes.log is
    // replaced by the log, and an answer may cut a file short.
    TScene Scene(Case.Label, Case.Scene, Case.Held, true);
    const std::wstring List = Wide(Scene.Folder() + "\\" + Case.List);
    const std::wstring Base = Wide(Expand(Case.Base, Scene.Folder()));
    const TWideBatchRun Run =
        RunWideBatch(Host, TWideText(List.begin(), List.end()), TWideText(Base.begin(), Base.end()),
                     Bound(Case.Callback, Case.Answer, Scene), Case.WriteLog, Through);
    if (Want) {
      ExpectSameBatch(Run, *Want);
    } else {
      Want = Run;
    }
    Scene.ExpectFilesReleased();
    EXPECT_TRUE(Scene.ReleaseHeld()) << "the held file is left held by the DLL";
  }
}

// Threads affects the calls of CheckHashesFromFileW alone, sending them to the Ex export; the
// other exports run the same either way.
void RunWideCase(const TWideCase& Case, TCaseHost& Host, std::optional<int32_t> Threads) {
  StartSeriesAt(Host, 0);
  const TWideText Folder = WideScratchFolder("case-" + CaseName(Case.Label));
  const TWideText Deep =
      Case.DeepLength == 0 ? TWideText() : FolderOfLength(Folder, Case.DeepLength);
  auto Path = [&](TWideText Text) {
    Text = Replaced(std::move(Text), u"{folder}", Folder);
    return Replaced(std::move(Text), u"{deep}", Deep);
  };
  for (const auto& [Name, Bytes] : Case.Files) PutFile(Path(Name), Bytes);
  // The Unix folder is left empty, so an answer that builds a path from it does not fit a wide
  // case.
  const TCaseFolder Where{ToUtf8(Folder), {}};
  for (std::size_t I = 0; I < Case.Calls.size(); ++I) {
    const TWideCall& Call = Case.Calls[I];
    SCOPED_TRACE("call " + std::to_string(I + 1));
    // Files and folders put in place just before this call, over whatever the earlier calls left,
    // so a row can change the scene between its calls.
    for (const auto& [Name, Bytes] : Call.Before) PutFile(Path(Name), Bytes);
    for (const TWideText& Name : Call.FoldersBefore) MakeFolders(Path(Name));
    TCaseCallback Callback;
    Callback.Present = Call.Callback;
    if (Call.Answer) {
      const TFolderAnswer Answer = Call.Answer;
      Callback.Answer = [Answer, Where](const TCaseReport& Report, std::size_t Number) {
        return Answer(Report, Number, Where);
      };
    }
    const TWideText File = Path(Call.File);
    std::vector<TCaseReport> Reports;
    int32_t Result = 0;
    switch (Call.Export) {
      case TWideExport::GetFileHashW: {
        const char* Hash = "unset";
        Result = Host.GetFileHashW(File.c_str(), &Hash, Call.HashType, Callback, Reports);
        // A null pointer ends the whole case, later calls included, since the text is read right
        // after.
        ASSERT_NE(Hash, nullptr);
        // A failed call must hand out an empty text, not merely some other one. A good one is
        // compared with the row's digest, or by its form if the row names none.
        if (Call.Result != kResultOk) {
          EXPECT_STREQ(Hash, "");
        } else if (!Call.Hash.empty()) {
          EXPECT_EQ(std::string(Hash), Call.Hash);
        } else {
          EXPECT_TRUE(IsDigestText(Hash, Call.HashType)) << Hash;
        }
        break;
      }
      case TWideExport::CheckFileHashW:
        Result = Host.CheckFileHashW(File.c_str(), Call.Expected.c_str(), Call.Weight, Callback,
                                     Reports, Call.HashType);
        break;
      case TWideExport::CheckHashesFromFileW:
        // The text that Path returns lives until the full expression ends, so its pointer stays
        // valid throughout the call.
        Result = Threads ? Host.CheckHashesFromFileExW(File.c_str(), Path(Call.Base).c_str(),
                                                       Callback, Reports, Call.WriteLog, *Threads)
                         : Host.CheckHashesFromFileW(File.c_str(), Path(Call.Base).c_str(),
                                                     Callback, Reports, Call.WriteLog);
        break;
      case TWideExport::CheckFileHash:
        // The 8-bit export takes the path in the ANSI code page: ASCII here.
        Result = Host.CheckFileHash(ToUtf8(File).c_str(), ToUtf8(Call.Expected).c_str(),
                                    Call.Weight, Callback, Reports, Call.HashType);
        break;
    }
    EXPECT_EQ(Result, Call.Result);
    // For rows that give a count, the figures of the reports are not compared.
    if (Call.ReportsCounted) {
      EXPECT_EQ(Reports.size(), Call.ReportCount);
    } else {
      ExpectReports(Reports, Call.Reports);
    }
    const TWideText Log = File.substr(0, File.rfind(u'\\') + 1) + u"Hashes.log";
    switch (Call.Log) {
      case TLogExpect::Unchecked:
        break;
      case TLogExpect::Lines: {
        std::vector<std::string> Want;
        for (const std::string& Line : Call.LogLines) {
          // Rows hold UTF-8 while Path works on UTF-16, so each line is converted there and back
          // to have its folder tokens filled in.
          Want.push_back(ToUtf8(Path(FromUtf8(Line))));
        }
        EXPECT_THAT(WideLogLines(Log), ::testing::ElementsAreArray(Want));
        break;
      }
      case TLogExpect::Absent:
        EXPECT_FALSE(FileThere(Log)) << "a log was written";
        break;
      // The whole file must still equal kEarlierLog, which the row has to put there beforehand.
      // Replaced asks only that the content differs, not what it is.
      case TLogExpect::Kept:
        EXPECT_EQ(GetFile(Log), kEarlierLog);
        break;
      case TLogExpect::Replaced:
        EXPECT_NE(GetFile(Log), kEarlierLog);
        break;
    }
  }
}
