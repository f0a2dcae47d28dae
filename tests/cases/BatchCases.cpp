// CheckHashesFromFile: the worked examples report by report and their logs
// byte for byte, lists without entries, every encoding and line break, the
// WriteLog flag's lowest byte, the forms of the base folder, names and
// digests that the code page cannot hold, the stops and the ignored answer
// to an outcome report, and a file that shrinks while it is read.
#include <gtest/gtest.h>

#include <string>

#include "CaseTables.h"
#include "ResultCodes.h"

namespace {

constexpr int32_t kChecking = kStatusChecking;

std::string Utf16(const std::string& Text, bool BigEndian) {
  std::string Bytes;
  for (char C : Text) {
    Bytes += BigEndian ? std::string{'\0', C} : std::string{C, '\0'};
  }
  return Bytes;
}

// A digest in full-width digits and letters (U+FF10 to U+FF19, U+FF21 to
// U+FF26), in UTF-8.
std::string FullWidth(const std::string& Digest) {
  std::string Text;
  for (const char C : Digest) {
    const unsigned Code = 0xFF00u + static_cast<unsigned char>(C) - 0x20u;
    Text += static_cast<char>(0xE0 | (Code >> 12));
    Text += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Text += static_cast<char>(0x80 | (Code & 0x3F));
  }
  return Text;
}

using TCases = std::vector<TBatchCase>;

// Three entries: an empty file, one of 300000 bytes read in three pieces,
// and a missing one; five entries with each kind of file line. Each read
// to its end and stopped.
void AddWorkedExamples(TCases& Cases) {
  {
    const std::vector<TSceneEntry> Scene = {
        SceneFile("empty.txt", ""), SceneFile("data\\big.bin", std::string(300000, '\0')),
        SceneFile("files.md5", std::string(kEmptyMd5) + " *empty.txt\r\n" + kZeros300000Md5 +
                                   " *data\\big.bin\r\n" + kAMd5 + " *missing.bin\r\n")};
    TBatchCase Whole{.Label = "three files never stopped", .Scene = Scene};
    Whole.Reports = {
        {"empty.txt", 1000, 0, 3, 0, kChecking},    {"empty.txt", 1000, 0, 3, 1, kResultOk},
        {"big.bin", 437, 300000, 3, 1, kChecking},  {"big.bin", 874, 300000, 3, 1, kChecking},
        {"big.bin", 1000, 300000, 3, 1, kChecking}, {"big.bin", 1000, 300000, 3, 2, kResultOk},
        {"missing.bin", 0, 0, 3, 2, kChecking},     {"missing.bin", 0, 0, 3, 3, kResultMissing}};
    Whole.Log = {LogFileLine("{base}\\empty.txt", kEmptyMd5, kEmptyMd5, "Hash OK"),
                 LogFileLine("{base}\\data\\big.bin", kZeros300000Md5, kZeros300000Md5, "Hash OK"),
                 LogFileLine("{base}\\missing.bin", kAMd5, "Null", "File Not Found"),
                 LogSummaryLine(3, 3, 2, 1, 0)};
    Cases.push_back(Whole);
    TBatchCase Stopped{.Label = "three files stopped at the fourth report", .Scene = Scene};
    Stopped.Answer = StopAtReport(4);
    Stopped.Reports = {{"empty.txt", 1000, 0, 3, 0, kChecking},
                       {"empty.txt", 1000, 0, 3, 1, kResultOk},
                       {"big.bin", 437, 300000, 3, 1, kChecking},
                       {"big.bin", 874, 300000, 3, 1, kChecking},
                       {"big.bin", 874, 300000, 3, 1, kResultCancelled}};
    Stopped.Log = {LogFileLine("{base}\\empty.txt", kEmptyMd5, kEmptyMd5, "Hash OK"),
                   kLogInterrupted, LogSummaryLine(3, 1, 1, 0, 0)};
    Cases.push_back(Stopped);
  }

  // Five entries: two good files, a bad one, a missing one and one held
  // open for writing by another handle.
  {
    const std::vector<TSceneEntry> Scene = {
        SceneFile("empty.txt", ""), SceneFile("docs\\abc.txt", "abc"), SceneFile("b.txt", "b"),
        SceneFile("locked.dat", ""),
        SceneFile("files.md5",
                  "D41D8CD98F00B204E9800998ECF8427E *empty.txt\r\n"
                  "900150983cd24fb0d6963f7d28e17f72 *docs\\abc.txt\r\n"
                  "0CC175B9C0F1B6A831C399E269772661 *b.txt\r\n"
                  "0CC175B9C0F1B6A831C399E269772661 *missing.txt\r\n"
                  "D41D8CD98F00B204E9800998ECF8427E *locked.dat\r\n")};
    TBatchCase Whole{.Label = "five files never stopped", .Scene = Scene, .Held = "locked.dat"};
    Whole.Reports = {
        {"empty.txt", 1000, 0, 5, 0, kChecking},      {"empty.txt", 1000, 0, 5, 1, kResultOk},
        {"abc.txt", 1000, 3, 5, 1, kChecking},        {"abc.txt", 1000, 3, 5, 2, kResultOk},
        {"b.txt", 1000, 1, 5, 2, kChecking},          {"b.txt", 1000, 1, 5, 3, kResultMismatch},
        {"missing.txt", 0, 0, 5, 3, kChecking},       {"missing.txt", 0, 0, 5, 4, kResultMissing},
        {"locked.dat", 0, 0, 5, 5, kResultCannotOpen}};
    Whole.Log = {LogFileLine("{base}\\empty.txt", kEmptyMd5, kEmptyMd5, "Hash OK"),
                 LogFileLine("{base}\\docs\\abc.txt", "900150983cd24fb0d6963f7d28e17f72", kAbcMd5,
                             "Hash OK"),
                 LogFileLine("{base}\\b.txt", kAMd5, kBMd5, "Bad File Hash"),
                 LogFileLine("{base}\\missing.txt", kAMd5, "Null", "File Not Found"),
                 LogFileLine("{base}\\locked.dat", kEmptyMd5, "Null", "Error General"),
                 LogSummaryLine(5, 5, 2, 1, 1)};
    Cases.push_back(Whole);
    TBatchCase Stopped{.Label = "five files stopped while docs abc.txt is read",
                       .Scene = Scene,
                       .Held = "locked.dat"};
    Stopped.Answer = [](const TCaseReport& R, std::size_t, const TCaseFolder&) {
      return !(R.Name == "abc.txt" && R.Status == kChecking);
    };
    Stopped.Reports = {{"empty.txt", 1000, 0, 5, 0, kChecking},
                       {"empty.txt", 1000, 0, 5, 1, kResultOk},
                       {"abc.txt", 1000, 3, 5, 1, kChecking},
                       {"abc.txt", 1000, 3, 5, 1, kResultCancelled}};
    Stopped.Log = {LogFileLine("{base}\\empty.txt", kEmptyMd5, kEmptyMd5, "Hash OK"),
                   kLogInterrupted, LogSummaryLine(5, 1, 1, 0, 0)};
    Cases.push_back(Stopped);
  }
}

// Lists that yield no entries: the callback is never called and the log
// holds the summary line alone.
void AddListsWithoutEntries(TCases& Cases) {
  {
    const std::string Entry = std::string(kAMd5) + " *a.txt\r\n";
    const struct {
      const char* Label;
      const char* ListName;
      std::string Content;
    } Lists[] = {
        {"no list type", "files.txt", Entry},
        // Only the wide batch reads a SHA-384 list.
        {"a SHA-384 list", "files.sha384", std::string(kAbcSha384) + " *a.txt\r\n"},
        {"comments and blank lines", "files.md5",
         "; made by hand\r\n// old\r\n\r\n \t \r\n   ;indented\r\n"},
        {"an empty list", "files.md5", ""},
        {"a UTF-8 mark alone", "files.md5", "\xEF\xBB\xBF"},
        // The list is replaced by the log written beside it.
        {"a list named Hashes.log", "Hashes.log", Entry},
    };
    for (const auto& List : Lists) {
      Cases.push_back({.Label = std::string("no entries ") + List.Label,
                       .Scene = {SceneFile("a.txt", "a"), SceneFile(List.ListName, List.Content)},
                       .List = List.ListName,
                       .Log = {LogSummaryLine(0, 0, 0, 0, 0)}});
    }
  }
}

// The same two entries, saved in every encoding and with every line break,
// give the same reports.
void AddEncodings(TCases& Cases) {
  {
    auto Lines = [](const std::string& Break) {
      return "; checked " + Break + std::string(kAMd5) + " *a.txt" + Break + kAMd5 + " *b.txt";
    };
    const struct {
      const char* Label;
      std::string Bytes;
    } Encodings[] = {
        {"ANSI CR LF final break", Lines("\r\n") + "\r\n"},
        {"ANSI LF", Lines("\n")},
        {"ANSI CR final break", Lines("\r") + "\r"},
        {"UTF-8 mark valid two-byte sequence in the comment",
         "\xEF\xBB\xBF; Gr\xC3\xBC\xC3\x9F"
         "e\r\n" +
             Lines("\r\n")},
        {"UTF-16 LE mark last odd byte dropped",
         "\xFF\xFE" + Utf16(Lines("\r\n") + "\r\n", false) + "x"},
        {"UTF-16 BE mark LF", std::string("\xFE\xFF") + Utf16(Lines("\n"), true)},
        // UTF-16 without a mark, read as ANSI text, and invalid UTF-8 after a
        // mark are damaged lists, which end the call: SharedDamagedListTests.cpp.
    };
    for (const auto& Encoding : Encodings) {
      Cases.push_back({.Label = std::string("encoding ") + Encoding.Label,
                       .Scene = {SceneFile("a.txt", "a"), SceneFile("b.txt", "b"),
                                 SceneFile("files.md5", Encoding.Bytes)},
                       .WriteLog = 0,
                       .Reports = {{"a.txt", 1000, 1, 2, 0, kChecking},
                                   {"a.txt", 1000, 1, 2, 1, kResultOk},
                                   {"b.txt", 1000, 1, 2, 1, kChecking},
                                   {"b.txt", 1000, 1, 2, 2, kResultMismatch}},
                       .LogWritten = false});
    }
  }
}

// Only the lowest byte of the WriteLog slot is the flag.
void AddWriteLogFlags(TCases& Cases) {
  for (const auto& [WriteLog, Written] : std::vector<std::pair<uint32_t, bool>>{
           {1, true}, {0, false}, {256, false}, {257, true}, {0xFFFFFF00u, false}, {0x80, true}}) {
    TBatchCase Case{
        .Label = "WriteLog " + std::to_string(WriteLog),
        .Scene = {SceneFile("a.txt", "a"),
                  SceneFile("files.md5", std::string(kAMd5) + " *a.txt\r\n")},
        .WriteLog = WriteLog,
        .Reports = {{"a.txt", 1000, 1, 1, 0, kChecking}, {"a.txt", 1000, 1, 1, 1, kResultOk}},
        .LogWritten = Written};
    if (Written) {
      Case.Log = {LogFileLine("{base}\\a.txt", kAMd5, kAMd5, "Hash OK"),
                  LogSummaryLine(1, 1, 1, 0, 0)};
    }
    Cases.push_back(Case);
  }
}

// The base folder gets one backslash unless it has one; an empty one is the
// root of the current drive.
void AddBaseFolders(TCases& Cases) {
  {
    const struct {
      const char* Label;
      std::string Base;
      std::string FullPath;
      int32_t Status;
    } Bases[] = {
        {"without a backslash", "{base}\\sub", "{base}\\sub\\a.txt", kResultOk},
        {"with a backslash", "{base}\\sub\\", "{base}\\sub\\a.txt", kResultOk},
        {"empty", "", "\\a.txt", kResultMissing},
    };
    for (const auto& Base : Bases) {
      TBatchCase Case{.Label = std::string("base folder ") + Base.Label,
                      .Scene = {SceneFile("sub\\a.txt", "a"),
                                SceneFile("files.md5", std::string(kAMd5) + " *a.txt\r\n")},
                      .Base = Base.Base};
      if (Base.Status == kResultOk) {
        Case.Reports = {{"a.txt", 1000, 1, 1, 0, kChecking}, {"a.txt", 1000, 1, 1, 1, kResultOk}};
        Case.Log = {LogFileLine(Base.FullPath, kAMd5, kAMd5, "Hash OK"),
                    LogSummaryLine(1, 1, 1, 0, 0)};
      } else {
        Case.Reports = {{"a.txt", 0, 0, 1, 0, kChecking}, {"a.txt", 0, 0, 1, 1, kResultMissing}};
        Case.Log = {LogFileLine(Base.FullPath, kAMd5, "Null", "File Not Found"),
                    LogSummaryLine(1, 1, 0, 1, 0)};
      }
      Cases.push_back(Case);
    }
  }
}

// Names and digests from a UTF-8 list reach the ANSI code page (1252 here)
// without best fit: a character that the code page cannot hold exactly is
// not replaced by a look-alike, which would check another file ("złoty" as
// "zloty") or climb out of the base folder ("．．＼" as "..\"). Such a name
// is missing, and callbacks and the log show its default character.
void AddWithoutBestFit(TCases& Cases) {
  {
    const struct {
      const char* Label;
      std::string Utf8Entry;  // the list's line after the digest and the asterisk
      std::string Name;       // as the callback gets it, in code page 1252
      int32_t Status;
    } Names[] = {
        {"a letter with a look-alike", "z\xC5\x82oty.txt", "z?oty.txt", kResultMissing},
        {"a full-width letter", "\xEF\xBD\x81.txt", "?.txt", kResultMissing},
        {"full-width full stops and backslash", "\xEF\xBC\x8E\xEF\xBC\x8E\xEF\xBC\xBCsecret.txt",
         "???secret.txt", kResultMissing},
        {"a set-minus for a backslash", "..\xE2\x88\x96secret.txt", "..?secret.txt",
         kResultMissing},
        {"a letter that code page 1252 holds", "caf\xC3\xA9.txt", "caf\xE9.txt", kResultOk},
    };
    for (const auto& Name : Names) {
      TBatchCase Case{.Label = std::string("best fit none for ") + Name.Label,
                      .Scene = {SceneFile("secret.txt", "a"), SceneFile("base\\zloty.txt", "a"),
                                SceneFile("base\\a.txt", "a"), SceneFile("base\\caf\xE9.txt", "a"),
                                SceneFile("files.md5", "\xEF\xBB\xBF" + std::string(kAMd5) + " *" +
                                                           Name.Utf8Entry + "\r\n")},
                      .Base = "{base}\\base",
                      .CodePage = 1252};
      if (Name.Status == kResultMissing) {
        // A missing-file report and the outcome report.
        Case.Reports = {{Name.Name, 0, 0, 1, 0, kChecking},
                        {Name.Name, 0, 0, 1, 1, kResultMissing}};
        Case.Log = {LogFileLine("{base}\\base\\" + Name.Name, kAMd5, "Null", "File Not Found"),
                    LogSummaryLine(1, 1, 0, 1, 0)};
      } else {
        Case.Reports = {{Name.Name, 1000, 1, 1, 0, kChecking},
                        {Name.Name, 1000, 1, 1, 1, kResultOk}};
        Case.Log = {LogFileLine("{base}\\base\\" + Name.Name, kAMd5, kAMd5, "Hash OK"),
                    LogSummaryLine(1, 1, 1, 0, 0)};
      }
      Cases.push_back(Case);
    }
    // A digest in full-width digits is not the digest: best fit would turn
    // it into the ASCII one.
    Cases.push_back(
        {.Label = "best fit none for a digest in full-width digits",
         .Scene = {SceneFile("a.txt", "a"),
                   SceneFile("files.md5", "\xEF\xBB\xBF" + FullWidth(kAMd5) + " *a.txt\r\n")},
         .WriteLog = 0,
         .Reports = {{"a.txt", 1000, 1, 1, 0, kChecking},
                     {"a.txt", 1000, 1, 1, 1, kResultMismatch}},
         .LogWritten = false,
         .CodePage = 1252});
  }
}

// The stops, and the answer to an outcome report, which is ignored.
void AddAnswers(TCases& Cases) {
  // A stop answered to a missing-file report ends the batch at that entry.
  Cases.push_back(
      {.Label = "stop at a missing-file report",
       .Scene = {SceneFile("a.txt", "a"),
                 SceneFile("files.md5",
                           std::string(kAMd5) + " *gone.txt\r\n" + kAMd5 + " *a.txt\r\n")},
       .Answer = StopAtReport(1),
       .Reports = {{"gone.txt", 0, 0, 2, 0, kChecking}, {"gone.txt", 0, 0, 2, 0, kResultCancelled}},
       .Log = {kLogInterrupted, LogSummaryLine(2, 0, 0, 0, 0)}});
  // Stopped without WriteLog: the reports up to the stop, one outcome
  // report, and nothing on disk.
  Cases.push_back(
      {.Label = "stop without a log writes nothing",
       .Scene = {SceneFile("a.txt", "a"),
                 SceneFile("files.md5",
                           std::string(kAMd5) + " *a.txt\r\n" + kAMd5 + " *a.txt\r\n")},
       .WriteLog = 0,
       .Answer = StopAtReport(1),
       .Reports = {{"a.txt", 1000, 1, 2, 0, kChecking}, {"a.txt", 1000, 1, 2, 0, kResultCancelled}},
       .LogWritten = false});
  // A stop answered to an outcome report changes nothing.
  {
    TBatchCase Case{
        .Label = "the answer to an outcome report is ignored",
        .Scene = {SceneFile("a.txt", "a"), SceneFile("b.txt", "b"),
                  SceneFile("files.md5", std::string(kAMd5) + " *a.txt\r\n" + kAMd5 +
                                             " *gone.txt\r\n" + kAMd5 + " *b.txt\r\n")}};
    Case.Answer = [](const TCaseReport& R, std::size_t, const TCaseFolder&) {
      return R.Status == kChecking;
    };
    Case.Reports = {{"a.txt", 1000, 1, 3, 0, kChecking}, {"a.txt", 1000, 1, 3, 1, kResultOk},
                    {"gone.txt", 0, 0, 3, 1, kChecking}, {"gone.txt", 0, 0, 3, 2, kResultMissing},
                    {"b.txt", 1000, 1, 3, 2, kChecking}, {"b.txt", 1000, 1, 3, 3, kResultMismatch}};
    Case.Log = {LogFileLine("{base}\\a.txt", kAMd5, kAMd5, "Hash OK"),
                LogFileLine("{base}\\gone.txt", kAMd5, "Null", "File Not Found"),
                LogFileLine("{base}\\b.txt", kAMd5, kBMd5, "Bad File Hash"),
                LogSummaryLine(3, 3, 1, 1, 1)};
    Cases.push_back(Case);
  }
}

// A file that another program cuts short while it is read (the Linux side,
// which Wine's sharing does not bind): the file progress of every report,
// the outcome report's included, stays within 0 to 1000.
void AddShrinkingFile(TCases& Cases) {
  TBatchCase Case{
      .Label = "file progress stays within a thousand when the file shrinks while read",
      .Scene = {SceneFile("shrinks.bin", std::string(300000, '\0')),
                SceneFile("files.md5", std::string(kZeros131072Md5) + " *shrinks.bin\r\n")},
      .WriteLog = 0,
      .Reports = {{"shrinks.bin", 437, 300000, 1, 0, kChecking},
                  {"shrinks.bin", 1000, 300000, 1, 0, kChecking},
                  {"shrinks.bin", 1000, 300000, 1, 1, kResultOk}},
      .LogWritten = false};
  Case.Answer = [](const TCaseReport&, std::size_t Number, const TCaseFolder& Where) {
    if (Number == 1) {
      EXPECT_EQ(RunUnix({"/usr/bin/truncate", "-s", "100000", Where.UnixFolder + "/shrinks.bin"}),
                0);
    }
    return true;
  };
  Cases.push_back(Case);
}

// A script's nil for the callback: no report, and the log of a callback
// that always goes on.
void AddNilCallback(TCases& Cases) {
  for (const bool Callback : {true, false}) {
    TBatchCase Case{
        .Label =
            std::string("log of a callback that goes on ") + (Callback ? "with one" : "with nil"),
        .Scene = {SceneFile("a.txt", "a"), SceneFile("b.txt", "b"),
                  SceneFile("files.md5", std::string(kAMd5) + " *a.txt\r\n" + kAMd5 +
                                             " *b.txt\r\n" + kAMd5 + " *missing.txt\r\n")},
        .Callback = Callback,
        .Log = {LogFileLine("{base}\\a.txt", kAMd5, kAMd5, "Hash OK"),
                LogFileLine("{base}\\b.txt", kAMd5, kBMd5, "Bad File Hash"),
                LogFileLine("{base}\\missing.txt", kAMd5, "Null", "File Not Found"),
                LogSummaryLine(3, 3, 1, 1, 1)}};
    if (Callback) {
      Case.Reports = {
          {"a.txt", 1000, 1, 3, 0, kChecking},    {"a.txt", 1000, 1, 3, 1, kResultOk},
          {"b.txt", 1000, 1, 3, 1, kChecking},    {"b.txt", 1000, 1, 3, 2, kResultMismatch},
          {"missing.txt", 0, 0, 3, 2, kChecking}, {"missing.txt", 0, 0, 3, 3, kResultMissing}};
    }
    Cases.push_back(Case);
  }
}

TCases MakeCases() {
  TCases Cases;
  AddWorkedExamples(Cases);
  AddListsWithoutEntries(Cases);
  AddEncodings(Cases);
  AddWriteLogFlags(Cases);
  AddBaseFolders(Cases);
  AddWithoutBestFit(Cases);
  AddAnswers(Cases);
  AddShrinkingFile(Cases);
  AddNilCallback(Cases);
  return Cases;
}

}  // namespace

std::string LogFileLine(const std::string& Path, const std::string& Expected,
                        const std::string& Calculated, const std::string& Status) {
  return ":  [" + Path + "]  Expected Hash:  [" + Expected + "]  Calculated Hash:  [" + Calculated +
         "]  Status:  [" + Status + "]";
}

std::string LogSummaryLine(int Total, int Processed, int Ok, int Missing, int Bad) {
  return ":  Total Files:  " + std::to_string(Total) +
         "  Files Processed:  " + std::to_string(Processed) + "  Ok:  " + std::to_string(Ok) +
         "  Missing:  " + std::to_string(Missing) + "  Bad:  " + std::to_string(Bad);
}

const std::vector<TBatchCase>& BatchCases() {
  static const std::vector<TBatchCase> Cases = MakeCases();
  return Cases;
}
