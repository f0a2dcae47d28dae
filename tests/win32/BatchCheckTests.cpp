// CheckHashesFromFile through the loaded library, with a host-convention
// callback that records every report.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "BatchHost.h"

namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

constexpr char kEmptyMd5[] = "D41D8CD98F00B204E9800998ECF8427E";
constexpr char kAMd5[] = "0CC175B9C0F1B6A831C399E269772661";
// 300000 zero bytes.
constexpr char kZerosMd5[] = "4A21DE7A58FB8ECB9A1B1F08A3068269";

struct TExpectedReport {
  std::string Name;
  int32_t FileProgress;
  long double FileSize;
  int32_t TotalFiles, FilesDone, Status;
};

std::string Describe(const std::string& Name, int32_t FileProgress, long double FileSize,
                     int32_t TotalFiles, int32_t FilesDone, int32_t Status) {
  return Name + ", " + std::to_string(FileProgress) + ", " +
         std::to_string(static_cast<double>(FileSize)) + ", " + std::to_string(TotalFiles) + ", " +
         std::to_string(FilesDone) + ", " + std::to_string(Status);
}

void ExpectReports(const TBatchRun& Run, const std::vector<TExpectedReport>& Expected) {
  std::vector<std::string> Got, Want;
  for (const TListReport& R : Run.Reports) {
    Got.push_back(
        Describe(R.Name, R.FileProgress, R.FileSize, R.TotalFiles, R.FilesDone, R.Status));
  }
  for (const TExpectedReport& R : Expected) {
    Want.push_back(
        Describe(R.Name, R.FileProgress, R.FileSize, R.TotalFiles, R.FilesDone, R.Status));
  }
  EXPECT_THAT(Got, ElementsAreArray(Want));
}

// The log's lines without their time stamps.
std::vector<std::string> UnstampedLog(const TFolder& Folder) {
  std::vector<std::string> Lines;
  for (const std::string& Line : LogLines(Folder.Read("Hashes.log"))) {
    Lines.push_back(WithoutStamp(Line));
  }
  return Lines;
}

std::vector<std::string> Expanded(const std::vector<std::string>& Lines, const std::string& Base) {
  std::vector<std::string> Result;
  for (const std::string& Line : Lines) Result.push_back(Expand(Line, Base));
  return Result;
}

std::string FileLine(const std::string& Path, const std::string& Expected,
                     const std::string& Calculated, const std::string& Status) {
  return ":  [" + Path + "]  Expected Hash:  [" + Expected + "]  Calculated Hash:  [" + Calculated +
         "]  Status:  [" + Status + "]";
}

const std::string kSummaryOfNothing =
    ":  Total Files:  0  Files Processed:  0  Ok:  0  Missing:  0  Bad:  0";

TListAnswer StopAtCall(std::size_t Number) {
  return [Number](const TListReport&, std::size_t Call) { return Call != Number; };
}

// Three entries: an empty file, one of 300000 bytes read in three pieces,
// and a missing one.
struct TThreeFileCase {
  const char* Label;
  std::size_t StopAt;  // 0: never stop
  std::vector<TExpectedReport> Reports;
  std::vector<std::string> Log;
};

TEST(BatchCheck, ThreeFilesReportByReport) {
  const std::vector<TThreeFileCase> Cases = {
      {"never stopped",
       0,
       {{"empty.txt", 1000, 0, 3, 0, kStatusChecking},
        {"empty.txt", 1000, 0, 3, 1, kResultOk},
        {"big.bin", 437, 300000, 3, 1, kStatusChecking},
        {"big.bin", 874, 300000, 3, 1, kStatusChecking},
        {"big.bin", 1000, 300000, 3, 1, kStatusChecking},
        {"big.bin", 1000, 300000, 3, 2, kResultOk},
        {"missing.bin", 0, 0, 3, 2, kStatusChecking},
        {"missing.bin", 0, 0, 3, 3, kResultMissing}},
       {FileLine("{base}\\empty.txt", kEmptyMd5, kEmptyMd5, "Hash OK"),
        FileLine("{base}\\data\\big.bin", kZerosMd5, kZerosMd5, "Hash OK"),
        FileLine("{base}\\missing.bin", kAMd5, "Null", "File Not Found"),
        ":  Total Files:  3  Files Processed:  3  Ok:  2  Missing:  1  Bad:  0"}},
      {"stopped at the fourth report",
       4,
       {{"empty.txt", 1000, 0, 3, 0, kStatusChecking},
        {"empty.txt", 1000, 0, 3, 1, kResultOk},
        {"big.bin", 437, 300000, 3, 1, kStatusChecking},
        {"big.bin", 874, 300000, 3, 1, kStatusChecking},
        {"big.bin", 874, 300000, 3, 1, kResultCancelled}},
       {FileLine("{base}\\empty.txt", kEmptyMd5, kEmptyMd5, "Hash OK"),
        ":  Check of files has been interrupted!",
        ":  Total Files:  3  Files Processed:  1  Ok:  1  Missing:  0  Bad:  0"}},
  };
  for (const TThreeFileCase& Case : Cases) {
    SCOPED_TRACE(Case.Label);
    const TFolder Folder("batch-three");
    Folder.Put("empty.txt", "");
    Folder.Put("data\\big.bin", std::string(300000, '\0'));
    const std::string List =
        Folder.Put("files.md5", std::string(kEmptyMd5) + " *empty.txt\r\n" + kZerosMd5 +
                                    " *data\\big.bin\r\n" + kAMd5 + " *missing.bin\r\n");
    const TBatchRun Run = RunBatch(List, Folder.Path(), 1,
                                   Case.StopAt == 0 ? TListAnswer() : StopAtCall(Case.StopAt));
    ExpectReports(Run, Case.Reports);
    EXPECT_THAT(UnstampedLog(Folder), ElementsAreArray(Expanded(Case.Log, Folder.Path())));
  }
}

// Five entries with each kind of file line: two good files, a bad one, a
// missing one and one held open for writing by another handle.
struct TFiveFileCase {
  const char* Label;
  TListAnswer Answer;
  std::vector<TExpectedReport> Reports;
  std::vector<std::string> Log;
};

TEST(BatchCheck, FiveFilesLogByteForByte) {
  const std::vector<TFiveFileCase> Cases = {
      {"never stopped",
       {},
       {{"empty.txt", 1000, 0, 5, 0, kStatusChecking},
        {"empty.txt", 1000, 0, 5, 1, kResultOk},
        {"abc.txt", 1000, 3, 5, 1, kStatusChecking},
        {"abc.txt", 1000, 3, 5, 2, kResultOk},
        {"b.txt", 1000, 1, 5, 2, kStatusChecking},
        {"b.txt", 1000, 1, 5, 3, kResultMismatch},
        {"missing.txt", 0, 0, 5, 3, kStatusChecking},
        {"missing.txt", 0, 0, 5, 4, kResultMissing},
        {"locked.dat", 0, 0, 5, 5, kResultCannotOpen}},
       {FileLine("{base}\\empty.txt", kEmptyMd5, kEmptyMd5, "Hash OK"),
        FileLine("{base}\\docs\\abc.txt", "900150983cd24fb0d6963f7d28e17f72",
                 "900150983CD24FB0D6963F7D28E17F72", "Hash OK"),
        FileLine("{base}\\b.txt", kAMd5, "92EB5FFEE6AE2FEC3AD71C777531578F", "Bad File Hash"),
        FileLine("{base}\\missing.txt", kAMd5, "Null", "File Not Found"),
        FileLine("{base}\\locked.dat", kEmptyMd5, "Null", "Error General"),
        ":  Total Files:  5  Files Processed:  5  Ok:  2  Missing:  1  Bad:  1"}},
      {"stopped while docs\\abc.txt is read",
       [](const TListReport& R, std::size_t) {
         return !(R.Name == "abc.txt" && R.Status == kStatusChecking);
       },
       {{"empty.txt", 1000, 0, 5, 0, kStatusChecking},
        {"empty.txt", 1000, 0, 5, 1, kResultOk},
        {"abc.txt", 1000, 3, 5, 1, kStatusChecking},
        {"abc.txt", 1000, 3, 5, 1, kResultCancelled}},
       {FileLine("{base}\\empty.txt", kEmptyMd5, kEmptyMd5, "Hash OK"),
        ":  Check of files has been interrupted!",
        ":  Total Files:  5  Files Processed:  1  Ok:  1  Missing:  0  Bad:  0"}},
  };
  for (const TFiveFileCase& Case : Cases) {
    SCOPED_TRACE(Case.Label);
    const TFolder Folder("batch-five");
    Folder.Put("empty.txt", "");
    Folder.Put("docs\\abc.txt", "abc");
    Folder.Put("b.txt", "b");
    const std::string Locked = Folder.Put("locked.dat", "");
    const std::string List = Folder.Put("files.md5",
                                        "D41D8CD98F00B204E9800998ECF8427E *empty.txt\r\n"
                                        "900150983cd24fb0d6963f7d28e17f72 *docs\\abc.txt\r\n"
                                        "0CC175B9C0F1B6A831C399E269772661 *b.txt\r\n"
                                        "0CC175B9C0F1B6A831C399E269772661 *missing.txt\r\n"
                                        "D41D8CD98F00B204E9800998ECF8427E *locked.dat\r\n");
    const THeldFile Writer(Locked, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(Writer.Held());
    const TBatchRun Run = RunBatch(List, Folder.Path(), 1, Case.Answer);
    ExpectReports(Run, Case.Reports);
    // Each line is "[" stamp "]" and the rest, exactly.
    EXPECT_THAT(UnstampedLog(Folder), ElementsAreArray(Expanded(Case.Log, Folder.Path())));
  }
}

// Lists that yield no entries: the callback is never called and the log
// holds the summary line alone.
TEST(BatchCheck, ListsWithoutEntries) {
  const std::string Entry = std::string(kAMd5) + " *a.txt\r\n";
  struct TCase {
    const char* ListName;
    std::string Content;
  };
  const std::vector<TCase> Cases = {
      {"files.txt", Entry},
      {"files.md5", "; made by hand\r\n// old\r\n\r\n \t \r\n   ;indented\r\n"},
      {"files.md5", ""},
      {"files.md5", "\xEF\xBB\xBF"},
      // The list is replaced by the log written beside it.
      {"Hashes.log", Entry},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.ListName + (": " + Case.Content));
    const TFolder Folder("batch-empty");
    Folder.Put("a.txt", "a");
    const std::string List = Folder.Put(Case.ListName, Case.Content);
    const TBatchRun Run = RunBatch(List, Folder.Path(), 1);
    EXPECT_THAT(Run.Reports, IsEmpty());
    EXPECT_THAT(UnstampedLog(Folder), ElementsAreArray({kSummaryOfNothing}));
  }
}

// The same two entries, saved in every encoding and with every line break,
// give the same reports.
TEST(BatchCheck, EncodingsAndLineBreaks) {
  auto Lines = [](const std::string& Break) {
    return "; checked " + Break + std::string(kAMd5) + " *a.txt" + Break + kAMd5 + " *b.txt";
  };
  auto Utf16 = [](const std::string& Text, bool BigEndian) {
    std::string Bytes;
    for (char C : Text) {
      Bytes += BigEndian ? std::string{'\0', C} : std::string{C, '\0'};
    }
    return Bytes;
  };
  const std::vector<TExpectedReport> TwoEntries = {{"a.txt", 1000, 1, 2, 0, kStatusChecking},
                                                   {"a.txt", 1000, 1, 2, 1, kResultOk},
                                                   {"b.txt", 1000, 1, 2, 1, kStatusChecking},
                                                   {"b.txt", 1000, 1, 2, 2, kResultMismatch}};
  struct TCase {
    const char* Label;
    std::string Bytes;
    std::vector<TExpectedReport> Reports;
  };
  const std::vector<TCase> Cases = {
      {"ANSI, CR LF, final break", Lines("\r\n") + "\r\n", TwoEntries},
      {"ANSI, LF", Lines("\n"), TwoEntries},
      {"ANSI, CR, final break", Lines("\r") + "\r", TwoEntries},
      {"UTF-8 mark, valid two-byte sequence in the comment",
       "\xEF\xBB\xBF; Gr\xC3\xBC\xC3\x9F"
       "e\r\n" +
           Lines("\r\n"),
       TwoEntries},
      {"UTF-16 LE mark, last odd byte dropped",
       "\xFF\xFE" + Utf16(Lines("\r\n") + "\r\n", false) + "x", TwoEntries},
      {"UTF-16 BE mark, LF", std::string("\xFE\xFF") + Utf16(Lines("\n"), true), TwoEntries},
      // UTF-16 without a mark, read as ANSI text, and invalid UTF-8 after a
      // mark are damaged lists, which end the call: DamagedListTests.cpp.
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Label);
    const TFolder Folder("batch-encodings");
    Folder.Put("a.txt", "a");
    Folder.Put("b.txt", "b");
    const std::string List = Folder.Put("files.md5", Case.Bytes);
    const TBatchRun Run = RunBatch(List, Folder.Path(), 0);
    ExpectReports(Run, Case.Reports);
  }
}

// Only the lowest byte of the WriteLog slot is the flag.
TEST(BatchCheck, WriteLogLowestByte) {
  const std::vector<std::pair<uint32_t, bool>> Cases = {
      {1, true}, {0, false}, {256, false}, {257, true}, {0xFFFFFF00u, false}, {0x80, true}};
  for (const auto& [WriteLog, Written] : Cases) {
    SCOPED_TRACE(WriteLog);
    const TFolder Folder("batch-writelog");
    Folder.Put("a.txt", "a");
    const std::string List = Folder.Put("files.md5", std::string(kAMd5) + " *a.txt\r\n");
    const TBatchRun Run = RunBatch(List, Folder.Path(), WriteLog);
    EXPECT_EQ(Run.Reports.size(), 2u);
    EXPECT_EQ(Folder.Exists("Hashes.log"), Written);
  }
}

// The base folder gets one backslash unless it has one; an empty one is the
// root of the current drive.
TEST(BatchCheck, BaseFolderForms) {
  struct TCase {
    std::string Base;  // "{base}" is the fixture's folder
    std::string FullPath;
    int32_t Status;
  };
  const std::vector<TCase> Cases = {
      {"{base}\\sub", "{base}\\sub\\a.txt", kResultOk},
      {"{base}\\sub\\", "{base}\\sub\\a.txt", kResultOk},
      {"", "\\a.txt", kResultMissing},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE("base folder \"" + Case.Base + "\"");
    const TFolder Folder("batch-base");
    Folder.Put("sub\\a.txt", "a");
    const std::string List = Folder.Put("files.md5", std::string(kAMd5) + " *a.txt\r\n");
    const TBatchRun Run = RunBatch(List, Expand(Case.Base, Folder.Path()), 1);
    ASSERT_EQ(Run.Reports.size(), 2u);
    EXPECT_EQ(Run.Reports[1].Name, "a.txt");
    EXPECT_EQ(Run.Reports[1].Status, Case.Status);
    const std::vector<std::string> Log = UnstampedLog(Folder);
    ASSERT_EQ(Log.size(), 2u);
    EXPECT_EQ(Log[0].substr(0, Log[0].find("]  ") + 1),
              ":  [" + Expand(Case.FullPath, Folder.Path()) + "]");
  }
}

// Names and digests from a UTF-8 list reach the ANSI code page (1252 here)
// without best fit: a character that the code page cannot hold exactly is
// not replaced by a look-alike, which would check another file ("złoty"
// as "zloty") or climb out of the base folder ("．．＼" as "..\"). Such a
// name is missing, and callbacks and the log show its default character.
TEST(BatchCheck, NamesTheCodePageCannotHoldAreMissingNotTheirLookAlikes) {
  ASSERT_EQ(GetACP(), 1252u) << "the names below are those of code page 1252";
  struct TCase {
    const char* Label;
    std::string Utf8Entry;  // the list's line after the digest and the asterisk
    std::string Name;       // as the callback gets it, in code page 1252
    int32_t Status;
  };
  const std::vector<TCase> Cases = {
      {"a letter with a look-alike", "z\xC5\x82oty.txt", "z?oty.txt", kResultMissing},
      {"a full-width letter", "\xEF\xBD\x81.txt", "?.txt", kResultMissing},
      {"full-width full stops and backslash", "\xEF\xBC\x8E\xEF\xBC\x8E\xEF\xBC\xBCsecret.txt",
       "???secret.txt", kResultMissing},
      {"a set-minus for a backslash", "..\xE2\x88\x96secret.txt", "..?secret.txt", kResultMissing},
      {"a letter that code page 1252 holds", "caf\xC3\xA9.txt", "caf\xE9.txt", kResultOk},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Label);
    const TFolder Folder("batch-best-fit");
    Folder.Put("secret.txt", "a");
    Folder.Put("base\\zloty.txt", "a");
    Folder.Put("base\\a.txt", "a");
    Folder.Put("base\\caf\xE9.txt", "a");
    const std::string List = Folder.Put(
        "files.md5", "\xEF\xBB\xBF" + std::string(kAMd5) + " *" + Case.Utf8Entry + "\r\n");
    const TBatchRun Run = RunBatch(List, Folder.At("base"), 1);
    ASSERT_FALSE(Run.Reports.empty());
    EXPECT_EQ(Run.Reports.back().Name, Case.Name);
    EXPECT_EQ(Run.Reports.back().Status, Case.Status);
    if (Case.Status == kResultMissing) {
      EXPECT_EQ(Run.Reports.size(), 2u) << "a missing-file report and the outcome report";
      EXPECT_THAT(UnstampedLog(Folder),
                  ElementsAreArray(
                      {FileLine(Folder.At("base\\" + Case.Name), kAMd5, "Null", "File Not Found"),
                       std::string(":  Total Files:  1  Files Processed:  1  Ok:  0  "
                                   "Missing:  1  Bad:  0")}));
    }
  }
}

// A digest in full-width digits is not the digest: best fit would turn it
// into the ASCII one.
TEST(BatchCheck, ADigestInFullWidthDigitsDiffers) {
  ASSERT_EQ(GetACP(), 1252u);
  std::string FullWidth;
  for (const char C : std::string(kAMd5)) {
    // U+FF10 to U+FF19 and U+FF21 to U+FF26, in UTF-8.
    const unsigned Code = 0xFF00u + static_cast<unsigned char>(C) - 0x20u;
    FullWidth += static_cast<char>(0xE0 | (Code >> 12));
    FullWidth += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    FullWidth += static_cast<char>(0x80 | (Code & 0x3F));
  }
  const TFolder Folder("batch-full-width");
  Folder.Put("a.txt", "a");
  const std::string List = Folder.Put("files.md5", "\xEF\xBB\xBF" + FullWidth + " *a.txt\r\n");
  const TBatchRun Run = RunBatch(List, Folder.Path(), 0);
  ASSERT_EQ(Run.Reports.size(), 2u);
  EXPECT_EQ(Run.Reports[1].Status, kResultMismatch);
}

// Windows takes a forward slash for a backslash in a path, so the log goes
// into the folder that holds the list, whichever separators its path uses.
TEST(BatchCheck, LogBesideAListWhosePathHasForwardSlashes) {
  const TFolder Folder("batch-slashes");
  Folder.Put("sub\\a.txt", "a");
  Folder.Put("sub\\files.md5", std::string(kAMd5) + " *a.txt\r\n");
  std::string AllForward = Folder.At("sub\\files.md5");
  for (char& C : AllForward) {
    if (C == '\\') C = '/';
  }
  const std::string Lists[] = {Folder.Path() + "\\sub/files.md5", AllForward};
  // A log that missed its folder would land in the parent folder or in the
  // current folder of the drive: both are watched.
  const TFolder Current("batch-slashes-current");
  wchar_t Before[MAX_PATH] = {};
  ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, Before), 0u);
  ASSERT_TRUE(SetCurrentDirectoryW(Wide(Current.Path()).c_str()));
  for (const std::string& List : Lists) {
    SCOPED_TRACE(List);
    for (const std::string& Log :
         {Folder.At("sub\\Hashes.log"), Folder.At("Hashes.log"), Current.At("Hashes.log")}) {
      DeleteFileW(Wide(Log).c_str());
    }
    const TBatchRun Run = RunBatch(List, Folder.At("sub"), 1);
    EXPECT_EQ(Run.Reports.size(), 2u);
    EXPECT_TRUE(Folder.Exists("sub\\Hashes.log"));
    EXPECT_FALSE(Folder.Exists("Hashes.log"));
    EXPECT_FALSE(Current.Exists("Hashes.log"));
  }
  SetCurrentDirectoryW(Before);
}

// A stop answered to a missing-file report ends the batch at that entry.
TEST(BatchCheck, StopAtMissingFileReport) {
  const TFolder Folder("batch-stopmissing");
  Folder.Put("a.txt", "a");
  const std::string List =
      Folder.Put("files.md5", std::string(kAMd5) + " *gone.txt\r\n" + kAMd5 + " *a.txt\r\n");
  const TBatchRun Run = RunBatch(List, Folder.Path(), 1, StopAtCall(1));

  ExpectReports(
      Run, {{"gone.txt", 0, 0, 2, 0, kStatusChecking}, {"gone.txt", 0, 0, 2, 0, kResultCancelled}});
  EXPECT_THAT(UnstampedLog(Folder),
              ElementsAreArray({std::string(":  Check of files has been interrupted!"),
                                std::string(":  Total Files:  2  Files Processed:  0  Ok:  0  "
                                            "Missing:  0  Bad:  0")}));
}

// Stopped without WriteLog: the reports up to the stop, one outcome report,
// and nothing on disk.
TEST(BatchCheck, StopWithoutLogWritesNothing) {
  const TFolder Folder("batch-stopnolog");
  Folder.Put("a.txt", "a");
  const std::string List =
      Folder.Put("files.md5", std::string(kAMd5) + " *a.txt\r\n" + kAMd5 + " *a.txt\r\n");
  const TBatchRun Run = RunBatch(List, Folder.Path(), 0, StopAtCall(1));
  ExpectReports(
      Run, {{"a.txt", 1000, 1, 2, 0, kStatusChecking}, {"a.txt", 1000, 1, 2, 0, kResultCancelled}});
  EXPECT_FALSE(Folder.Exists("Hashes.log"));
}

// A stop answered to an outcome report changes nothing.
TEST(BatchCheck, OutcomeAnswerIgnored) {
  const TFolder Folder("batch-outcome");
  Folder.Put("a.txt", "a");
  Folder.Put("b.txt", "b");
  const std::string List = Folder.Put("files.md5", std::string(kAMd5) + " *a.txt\r\n" + kAMd5 +
                                                       " *gone.txt\r\n" + kAMd5 + " *b.txt\r\n");
  const TBatchRun Run = RunBatch(List, Folder.Path(), 1, [](const TListReport& R, std::size_t) {
    return R.Status == kStatusChecking;
  });

  ExpectReports(Run, {{"a.txt", 1000, 1, 3, 0, kStatusChecking},
                      {"a.txt", 1000, 1, 3, 1, kResultOk},
                      {"gone.txt", 0, 0, 3, 1, kStatusChecking},
                      {"gone.txt", 0, 0, 3, 2, kResultMissing},
                      {"b.txt", 1000, 1, 3, 2, kStatusChecking},
                      {"b.txt", 1000, 1, 3, 3, kResultMismatch}});
  const std::vector<std::string> Log = UnstampedLog(Folder);
  ASSERT_EQ(Log.size(), 4u);
  EXPECT_EQ(Log[3], ":  Total Files:  3  Files Processed:  3  Ok:  1  Missing:  1  Bad:  1");
}

// A file that another program cuts short while it is read (the Linux side,
// which Wine's sharing does not bind): the file progress of every report,
// the outcome report's included, stays within 0 to 1000.
TEST(BatchCheck, FileProgressStaysWithinAThousandWhenTheFileShrinksWhileRead) {
  const TFolder Folder("batch-shrinks");
  Folder.Put("shrinks.bin", std::string(300000, '\0'));
  // 131072 zero bytes: what is read before the file is cut.
  const std::string List =
      Folder.Put("files.md5", "0DFBE8AA4C20B52E1B8BF3CB6CBDF193 *shrinks.bin\r\n");
  const TBatchRun Run = RunBatch(List, Folder.Path(), 0, [](const TListReport&, std::size_t Call) {
    if (Call == 1) {
      EXPECT_EQ(RunUnix({"/usr/bin/truncate", "-s", "100000",
                         ScratchUnixDir() + "/batch-shrinks/shrinks.bin"}),
                0);
    }
    return true;
  });
  ExpectReports(Run, {{"shrinks.bin", 437, 300000, 1, 0, 1},
                      {"shrinks.bin", 1000, 300000, 1, 0, 1},
                      {"shrinks.bin", 1000, 300000, 1, 1, kResultOk}});
}

// A list that cannot be read and a log that cannot be created end the call
// with a structured exception for the host; tests/seh/DllFaultTests.cpp
// checks them with a handler of the host's kind.

// A read that fails ends that file's check with -5 and an "Error General"
// line; the batch goes on. Runs only under the read-failure shim, which
// fails the reads of fails.bin from its second chunk on.
TEST(BatchReadFailure, FailedReadGivesErrorGeneral) {
  const char* Failing = std::getenv("QUORVIK_FAIL_READS_OF");
  if (Failing == nullptr) GTEST_SKIP() << "needs the read-failure shim";
  const TFolder Folder("batch-read-failure");
  ASSERT_EQ(WindowsPath(Failing), Folder.At("fails.bin"));
  Folder.Put("fails.bin", std::string(300000, '\0'));
  Folder.Put("a.txt", "a");
  const std::string List =
      Folder.Put("files.md5", std::string(kZerosMd5) + " *fails.bin\r\n" + kAMd5 + " *a.txt\r\n");
  const TBatchRun Run = RunBatch(List, Folder.Path(), 1);
  ExpectReports(Run, {{"fails.bin", 437, 300000, 2, 0, kStatusChecking},
                      {"fails.bin", 437, 300000, 2, 1, kResultCannotOpen},
                      {"a.txt", 1000, 1, 2, 1, kStatusChecking},
                      {"a.txt", 1000, 1, 2, 2, kResultOk}});
  EXPECT_THAT(
      UnstampedLog(Folder),
      ElementsAreArray({FileLine(Folder.At("fails.bin"), kZerosMd5, "Null", "Error General"),
                        FileLine(Folder.At("a.txt"), kAMd5, kAMd5, "Hash OK"),
                        std::string(":  Total Files:  2  Files Processed:  2  Ok:  1  "
                                    "Missing:  0  Bad:  0")}));
}

}  // namespace
