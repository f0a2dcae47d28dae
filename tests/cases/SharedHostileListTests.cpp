// Hostile and odd lists through the DLL that this test program was built
// for (CaseHost()): each ends as an ordinary batch, with its reports, its
// log and no handle left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "CaseChecks.h"
#include "ResourceProbe.h"  // and <windows.h>
#include "ResultCodes.h"

namespace {

std::string Md5Of(TCaseHost& Host, const std::string& File) {
  const char* Hash = nullptr;
  EXPECT_EQ(Host.GetFileHash(File.c_str(), &Hash, 1), kResultOk) << File;
  return Hash != nullptr ? Hash : "";
}

struct TListRun {
  std::vector<TCaseReport> Reports;
  std::string Log;
  uint64_t PeakGrowth = 0;  // memory at the call's peak above what the process had before
};

// What Call costs at its peak above what the process held before it: an
// upper bound of the call's own peak, exact when the call set the
// process's high-water mark, which the large lists do.
template <class TCall>
uint64_t PeakGrowthOf(TCall&& Call) {
  const TResourceSnapshot Before = TakeResourceSnapshot();
  Call();
  const TResourceSnapshot After = TakeResourceSnapshot();
  return After.PeakWorkingSet > Before.WorkingSet ? After.PeakWorkingSet - Before.WorkingSet : 0;
}

// A process's first logged batch takes a handle that it keeps for good (a
// first use: the runs of many calls find no growth after their warm-up), so
// a case run alone would count it as the hostile list's: one ordinary batch
// of one missing file first, once per process.
void FirstBatchOfTheProcess(TCaseHost& Host, const std::string& Dir) {
  static bool Done = false;
  if (Done) return;
  Done = true;
  const std::string List = Dir + "\\first-batch.md5";
  FILE* File = std::fopen(List.c_str(), "wb");
  ASSERT_NE(File, nullptr) << List;
  std::fputs("d41d8cd98f00b204e9800998ecf8427e *no-such-file.bin\r\n", File);
  std::fclose(File);
  std::vector<TCaseReport> Reports;
  Host.CheckHashesFromFile(List.c_str(), Dir.c_str(), {}, Reports, 1);
  std::remove(List.c_str());
}

TListRun RunHostileList(TCaseHost& Host, const std::string& Dir, const std::string& List,
                        const std::string& Base) {
  FirstBatchOfTheProcess(Host, Dir);
  const uintptr_t NextHandle = TakeResourceSnapshot().NextHandle;
  TListRun Run;
  Run.PeakGrowth = PeakGrowthOf(
      [&] { Host.CheckHashesFromFile(List.c_str(), Base.c_str(), {}, Run.Reports, 1); });
  const TCaseRaised& Raised = Host.LastRaised();
  EXPECT_FALSE(Raised.Raised) << "exception " << std::hex << Raised.Code;
  Run.Log = ReadFileText(Dir + "\\Hashes.log");
  EXPECT_TRUE(OpenableForWriting(List));
  EXPECT_TRUE(NextHandleSettlesAt(NextHandle)) << "a handle was left open";
  return Run;
}

// Writes Start and then the Count lines that LineAt makes (CR LF added)
// through one handle, a megabyte at a time, so that the test's own peak
// stays far below the call's; answers the file's size.
template <class TLineAt>
uint64_t WriteLines(const std::string& Path, int Count, TLineAt&& LineAt, std::string Start = {}) {
  HANDLE File = CreateFileW(Wide(Path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(File, INVALID_HANDLE_VALUE);
  std::string Chunk = std::move(Start);
  uint64_t Size = 0;
  bool Written = true;
  for (int I = 0; I < Count && Written; ++I) {
    Chunk.append(LineAt(I)).append("\r\n");
    if (Chunk.size() >= (1u << 20) || I + 1 == Count) {
      DWORD Done = 0;
      Written = WriteFile(File, Chunk.data(), static_cast<DWORD>(Chunk.size()), &Done, nullptr) &&
                Done == Chunk.size();
      Size += Chunk.size();
      Chunk.clear();
    }
  }
  CloseHandle(File);
  EXPECT_TRUE(Written) << Path;
  return Size;
}

// Count lines of Width bytes each (CR LF included): every Every-th line
// (from the first) is Entry padded with blanks, the others are comments.
void WriteBigList(const std::string& Path, int Count, int Width, int Every,
                  const std::string& Entry) {
  std::string Comment(1, ';');
  Comment.append(Width - 3, 'c');
  std::string Padded = Entry;
  Padded.append(Width - 2 - Entry.size(), ' ');
  WriteLines(Path, Count,
             [&](int I) -> const std::string& { return (I % Every == 0) ? Padded : Comment; });
}

// Count lines of Width bytes (CR LF included) in UTF-8 with its mark. Each
// line is an entry of the 8-bit export whose name (with a Cyrillic letter)
// the ANSI code page cannot hold, and a line in none of the wide export's
// formats (its digest a digit short): both batches report it missing
// without looking for a file.
uint64_t WriteEntryList(const std::string& Path, int Count, int Width) {
  return WriteLines(
      Path, Count,
      [&](int I) {
        char Number[16];
        std::snprintf(Number, sizeof Number, "%09d", I);
        std::string Line = "0CC175B9C0F1B6A831C399E26977266 *\xD0\x96-" + std::string(Number);
        return Line.append(Width - 2 - Line.size(), 'n');
      },
      "\xEF\xBB\xBF");
}

// The two batch exports as the memory tests call them, with the same
// list, base folder, callback and log flag.
struct TBatchExport {
  const char* Export;
  bool Wide;
  bool Ahead = false;  // CheckHashesFromFileExW, workers reading ahead (a thread per processor)
};
constexpr TBatchExport kBatchExports[] = {{"CheckHashesFromFile", false},
                                          {"CheckHashesFromFileW", true}};

int32_t RunBatchExport(TCaseHost& Host, const TBatchExport& Run, const std::string& List,
                       const std::string& Base, const TCaseCallback& Callback, uint32_t WriteLog,
                       std::vector<TCaseReport>& Reports) {
  if (!Run.Wide) {
    Host.CheckHashesFromFile(List.c_str(), Base.c_str(), Callback, Reports, WriteLog);
    return 0;
  }
  const std::wstring ListW = Wide(List), BaseW = Wide(Base);
  const auto* ListText = reinterpret_cast<const char16_t*>(ListW.c_str());
  const auto* BaseText = reinterpret_cast<const char16_t*>(BaseW.c_str());
  if (Run.Ahead) {
    return Host.CheckHashesFromFileExW(ListText, BaseText, Callback, Reports, WriteLog, 0);
  }
  return Host.CheckHashesFromFileW(ListText, BaseText, Callback, Reports, WriteLog);
}

// The peak is the process's high-water mark: a list of at least Least bytes
// and large enough that Factor times its size passes the mark that earlier
// calls left, so that a call holding that much sets a new mark and is
// measured exactly (were it to need less, the figure would be the earlier
// mark, still an upper bound).
uint64_t SizeThatSetsANewMark(uint64_t Least, double Factor) {
  const TResourceSnapshot Now = TakeResourceSnapshot();
  const uint64_t Mark = Now.PeakWorkingSet - std::min(Now.PeakWorkingSet, Now.WorkingSet);
  return std::max<uint64_t>(Least, static_cast<uint64_t>(double(Mark) / Factor));
}

// At its peak a batch holds the list's text (in UTF-16, twice the size of a
// list of one-byte characters) and its entries, never the list's bytes,
// text and lines at once: below three times the list's size, in either
// export of either DLL. The lines are entries that name no file to look
// for, so that the batch's loop costs no time of its own.
TEST(SharedHostileList, ABatchPeaksBelowThreeTimesItsList) {
  TCaseHost& Host = CaseHost();
  const TFolder Folder("list-memory");
  TCaseCallback None;
  None.Present = false;  // a script's nil: no reports for the test to keep
  constexpr int Width = 128, kLeastLines = 300000;  // 38 MB
  for (const TBatchExport& Run : kBatchExports) {
    SCOPED_TRACE(Run.Export);
    const int Lines =
        static_cast<int>(SizeThatSetsANewMark(uint64_t{kLeastLines} * Width, 1.5) / Width);
    const std::string List = Folder.At(std::string(Run.Export) + ".md5");
    const uint64_t Size = WriteEntryList(List, Lines, Width);
    std::vector<TCaseReport> Reports;
    int32_t Result = 0;
    const uint64_t Growth = PeakGrowthOf(
        [&] { Result = RunBatchExport(Host, Run, List, Folder.Path(), None, 0, Reports); });
    // Every line a file that is not intact.
    if (Run.Wide) {
      EXPECT_EQ(Result, Lines);
    }
    std::printf("%s: list of %.1f MB, peak %.1f MB above the start, %.2f times the list\n",
                Run.Export, Size / 1e6, Growth / 1e6, double(Growth) / double(Size));
    EXPECT_GT(Growth, 0u) << "no peak measured";
    EXPECT_LT(Growth, 3 * Size);
    DeleteFileW(Wide(List).c_str());
  }
}

// Start and then Size - Start.size() bytes 'n' without a line end, written
// a megabyte at a time: one line that the test never holds whole.
void WriteOneLongLine(const std::string& Path, const std::string& Start, uint64_t Size) {
  HANDLE File = CreateFileW(Wide(Path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(File, INVALID_HANDLE_VALUE) << Path;
  const std::string Piece(1u << 20, 'n');
  bool Written = true;
  DWORD Done = 0;
  Written = WriteFile(File, Start.data(), static_cast<DWORD>(Start.size()), &Done, nullptr);
  for (uint64_t Left = Size - Start.size(); Left > 0 && Written;) {
    const DWORD Ask = static_cast<DWORD>(std::min<uint64_t>(Left, Piece.size()));
    Written = WriteFile(File, Piece.data(), Ask, &Done, nullptr) && Done == Ask;
    Left -= Ask;
  }
  CloseHandle(File);
  ASSERT_TRUE(Written) << Path;
}

// An entry whose name is almost the whole list, far longer than any path:
// the batch holds the list's text (twice its size) and, with the log, the
// log's bytes (once more), and no other copy of the name: no joined or
// extended path for it, which names no file anyway, not in a worker that
// reads ahead either, and no log text besides the bytes that are saved. Its
// log line is the one any missing file gets.
TEST(SharedHostileList, OneLineOfTensOfMegabytesPeaksAtThreeTimesItsList) {
  TCaseHost& Host = CaseHost();
  const TFolder Folder("line-memory");
  Folder.Put("empty.txt", "");
  TCaseCallback None;
  None.Present = false;
  // A file to read first, so that the workers of the third export have
  // two entries to share.
  const std::string Start =
      "D41D8CD98F00B204E9800998ECF8427E *empty.txt\r\n0CC175B9C0F1B6A831C399E269772661 *";
  const std::string Head = "]:  [" + Folder.Path() + "\\n";
  const std::string Tail =
      "]  Expected Hash:  [0CC175B9C0F1B6A831C399E269772661]  Calculated Hash:  [Null]  Status:  "
      "[File Not Found]\r\n";
  const TBatchExport Runs[] = {
      kBatchExports[0], kBatchExports[1], {"CheckHashesFromFileExW", true, true}};
  for (const TBatchExport& Run : Runs) {
    SCOPED_TRACE(Run.Export);
    const std::string List = Folder.At(std::string(Run.Export) + ".md5");
    // The text and the log's bytes alone are three times the list.
    const uint64_t Size = SizeThatSetsANewMark(24u << 20, 2.9);
    WriteOneLongLine(List, Start, Size);
    DeleteFileW(Wide(Folder.At("Hashes.log")).c_str());  // the run before's
    std::vector<TCaseReport> Reports;
    int32_t Result = 0;
    const uint64_t Growth = PeakGrowthOf(
        [&] { Result = RunBatchExport(Host, Run, List, Folder.Path(), None, 1, Reports); });
    EXPECT_FALSE(Host.LastRaised().Raised) << "exception " << std::hex << Host.LastRaised().Code;
    std::printf("%s: one line of %.1f MB, peak %.1f MB above the start, %.2f times the list\n",
                Run.Export, Size / 1e6, Growth / 1e6, double(Growth) / double(Size));
    EXPECT_GT(Growth, 0u) << "no peak measured";
    EXPECT_LT(double(Growth), 3.2 * double(Size));
    if (Run.Wide) {
      EXPECT_EQ(Result, 1);  // the long name
    }
    const std::string Log = ReadFileText(Folder.At("Hashes.log"));
    if (Run.Wide) {
      EXPECT_EQ(Log.compare(0, 3, "\xEF\xBB\xBF"), 0);
    }
    const std::size_t At = Log.find(Head);
    ASSERT_NE(At, std::string::npos);
    const std::size_t Name = At + Head.size() - 1, NameSize = Size - Start.size();
    EXPECT_EQ(Log.find_first_not_of('n', Name), Name + NameSize);
    EXPECT_EQ(Log.compare(Name + NameSize, Tail.size(), Tail), 0);
    EXPECT_EQ(LogSummaryOf(Log),
              "Total Files:  2  Files Processed:  2  Ok:  1  Missing:  1  Bad:  0");
    DeleteFileW(Wide(List).c_str());
  }
}

TEST(SharedHostileList, TwoHundredMegabytesInAMillionLines) {
  TCaseHost& Host = CaseHost();
  const std::string Dir = ScratchFolder("seh-hostile-big");
  WriteFileText(Dir + "\\b.txt", "abc");
  const std::string List = Dir + "\\big.md5";
  constexpr int Lines = 1000000, Width = 200;
  WriteBigList(List, Lines, Width, 100000, Md5Of(Host, Dir + "\\b.txt") + " *b.txt");
  const TListRun Run = RunHostileList(Host, Dir, List, Dir);
  ASSERT_EQ(Run.Reports.size(),
            20u);  // ten entries: a progress and an outcome report each
  EXPECT_EQ(Run.Reports[19].FilesDone, 10);
  EXPECT_EQ(LogSummaryOf(Run.Log),
            "Total Files:  10  Files Processed:  10  Ok:  10  Missing:  0  Bad:  0");
  // The list is read in pieces into its UTF-16 text (twice as large), never
  // held as bytes, text and lines at once: a bound well above that, in a
  // 32-bit process whose 2 GB the setup shares (the closer bound of three
  // times: ABatchPeaksBelowThreeTimesItsList).
  EXPECT_GT(Run.PeakGrowth, 0u) << "no peak measured";
  EXPECT_LT(Run.PeakGrowth, 6ull * Lines * Width);
  DeleteFileW(Wide(List).c_str());
}

TEST(SharedHostileList, OneLineOfTenMegabytes) {
  TCaseHost& Host = CaseHost();
  const std::string Dir = ScratchFolder("seh-hostile-line");
  const std::string List = Dir + "\\line.md5";
  const std::string Name(10 << 20, 'n');
  WriteFileText(List, "0CC175B9C0F1B6A831C399E269772661 *" + Name);
  const TListRun Run = RunHostileList(Host, Dir, List, Dir);
  // A name far beyond what a path can hold does not denote a file.
  ASSERT_EQ(Run.Reports.size(), 2u);
  EXPECT_EQ(Run.Reports[0].Name.size(), Name.size());
  EXPECT_EQ(Run.Reports[1].Status, kResultMissing);
  EXPECT_GT(Run.Log.size(), Name.size());
  EXPECT_EQ(LogSummaryOf(Run.Log),
            "Total Files:  1  Files Processed:  1  Ok:  0  Missing:  1  Bad:  0");
  // The wide exports alike: missing, and never handed to the system's path
  // conversion, which such a name can make fail without a word.
  const std::wstring ListW = Wide(List), DirW = Wide(Dir), NameW = Wide(Dir + "\\" + Name);
  std::vector<TCaseReport> Reports;
  EXPECT_EQ(
      Host.CheckHashesFromFileW(reinterpret_cast<const char16_t*>(ListW.c_str()),
                                reinterpret_cast<const char16_t*>(DirW.c_str()), {}, Reports, 0),
      1);
  ASSERT_EQ(Reports.size(), 2u);
  EXPECT_EQ(Reports[0].Name.size(), Name.size());
  EXPECT_EQ(Reports[1].Status, kResultMissing);
  const char* Hash = nullptr;
  std::vector<TCaseReport> None;
  EXPECT_EQ(Host.GetFileHashW(reinterpret_cast<const char16_t*>(NameW.c_str()), &Hash, 1, {}, None),
            kResultMissing);
}

TEST(SharedHostileList, OddListsEndAsTheirTextSays) {
  TCaseHost& Host = CaseHost();
  const std::string Dir = ScratchFolder("seh-hostile-odd");
  WriteFileText(Dir + "\\b.txt", "abc");
  const std::string Entry = Md5Of(Host, Dir + "\\b.txt") + " *b.txt";
  std::string Utf16 = "\xFF\xFE";
  for (char Ch : Entry + "\r\n" + Entry) {
    Utf16.push_back(Ch);
    Utf16.push_back('\0');
  }
  Utf16.push_back('x');  // the odd last byte, dropped
  const struct {
    const char* Label;
    std::string Bytes;
    std::size_t Entries;
  } Cases[] = {
      {"full of NUL bytes", std::string(1 << 20, '\0'), 0},
      // NUL bytes with an entry after them are a damaged list: SharedDamagedListTests.cpp.
      {"NUL bytes after a first entry", Entry + "\r\n" + std::string(4096, '\0'), 1},
      {"odd-length UTF-16", Utf16, 2},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Label);
    const std::string List = Dir + "\\odd.md5";
    WriteFileText(List, Case.Bytes);
    const TListRun Run = RunHostileList(Host, Dir, List, Dir);
    EXPECT_EQ(Run.Reports.size(), 2 * Case.Entries);
    const std::string N = std::to_string(Case.Entries);
    EXPECT_EQ(LogSummaryOf(Run.Log), "Total Files:  " + N + "  Files Processed:  " + N +
                                         "  Ok:  " + N + "  Missing:  0  Bad:  0");
  }
}

TEST(SharedHostileList, BaseFolderOfAThousandCharacters) {
  TCaseHost& Host = CaseHost();
  const std::string Dir = ScratchFolder("seh-hostile-base");
  // Nested folders of 200 characters each, until the base folder's Windows
  // path is exactly 1,000 characters long.
  std::string Base = Dir;
  while (Base.size() < 1000) {
    const size_t Room = 1000 - Base.size() - 1;
    Base.push_back('\\');
    Base.append(std::min<size_t>(Room, 200), 'd');
    ASSERT_TRUE(CreateDirectoryW(Wide(Base).c_str(), nullptr)) << GetLastError();
  }
  ASSERT_EQ(Base.size(), 1000u);
  WriteFileText(Base + "\\b.txt", "abc");
  const std::string List = Dir + "\\long.md5";
  WriteFileText(List, Md5Of(Host, Base + "\\b.txt") +
                          " *b.txt\r\n"
                          "0CC175B9C0F1B6A831C399E269772661 *missing.txt\r\n");
  const TListRun Run = RunHostileList(Host, Dir, List, Base);
  // Wine sets no MAX_PATH limit on these paths: the file is found and read.
  ASSERT_EQ(Run.Reports.size(), 4u);
  EXPECT_EQ(Run.Reports[0].Name, "b.txt");
  EXPECT_EQ(Run.Reports[1].Status, kResultOk);
  EXPECT_EQ(Run.Reports[3].Status, kResultMissing);
  EXPECT_NE(Run.Log.find("[" + Base + "\\b.txt]"), std::string::npos);
  EXPECT_TRUE(OpenableForWriting(Base + "\\b.txt"));
}

}  // namespace
