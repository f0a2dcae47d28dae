// The memory a large list costs both batch exports, through the DLL that
// this test program was built for (CaseHost()): at its peak a call holds
// the list's text (in UTF-16, twice the size of a list of one-byte
// characters) and its entries, never the list's bytes, text and lines at
// once, so the peak stays below three times the list's size in either
// DLL.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "CaseChecks.h"
#include "ResourceProbe.h"  // and <windows.h>
#include "ResultCodes.h"

namespace {

// Count lines of Width bytes, CR LF included, in UTF-8 with its mark,
// written through one handle a piece at a time so that the test's own peak
// stays far below the call's. Each line is an entry of the 8-bit export
// whose name (with a Cyrillic letter) the ANSI code page cannot hold, and
// a line in none of the wide export's formats (its digest a digit short):
// both batches report it missing without looking for a file.
uint64_t WriteEntryList(const std::string& Path, int Count, int Width) {
  HANDLE File = CreateFileW(Wide(Path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(File, INVALID_HANDLE_VALUE);
  std::string Piece = "\xEF\xBB\xBF";
  uint64_t Size = 0;
  bool Written = true;
  char Number[16];
  for (int I = 0; I < Count && Written; ++I) {
    std::snprintf(Number, sizeof Number, "%09d", I);
    std::string Line = "0CC175B9C0F1B6A831C399E26977266 *\xD0\x96-" + std::string(Number);
    Line.append(Width - 2 - Line.size(), 'n').append("\r\n");
    Piece += Line;
    if (Piece.size() >= (1u << 20) || I + 1 == Count) {
      DWORD Done = 0;
      Written = WriteFile(File, Piece.data(), static_cast<DWORD>(Piece.size()), &Done, nullptr) &&
                Done == Piece.size();
      Size += Piece.size();
      Piece.clear();
    }
  }
  CloseHandle(File);
  EXPECT_TRUE(Written) << Path;
  return Size;
}

// The call's peak above what the process held before it: exact when the
// call set the process's high-water mark, as these lists do, an upper
// bound otherwise.
template <class TCall>
uint64_t PeakGrowthOf(TCall&& Call) {
  const TResourceSnapshot Before = TakeResourceSnapshot();
  Call();
  const TResourceSnapshot After = TakeResourceSnapshot();
  return After.PeakWorkingSet > Before.WorkingSet ? After.PeakWorkingSet - Before.WorkingSet : 0;
}

}  // namespace

TEST(SharedListMemory, ABatchPeaksBelowThreeTimesItsList) {
  TCaseHost& Host = CaseHost();
  const TFolder Folder("list-memory");
  TCaseCallback None;
  None.Present = false;  // a script's nil: no reports for the test to keep
  // The wide export's list is the larger, so that its call sets a new
  // high-water mark after the 8-bit one's.
  constexpr int Width = 128;
  const struct {
    const char* Export;
    bool Wide;
    int Lines;
  } Runs[] = {{"CheckHashesFromFile", false, 300000}, {"CheckHashesFromFileW", true, 450000}};
  for (const auto& Run : Runs) {
    SCOPED_TRACE(Run.Export);
    const std::string List = Folder.At(std::string(Run.Export) + ".md5");
    const uint64_t Size = WriteEntryList(List, Run.Lines, Width);
    const std::wstring ListW = Wide(List), BaseW = Wide(Folder.Path());
    std::vector<TCaseReport> Reports;
    int32_t Result = 0;
    const uint64_t Growth = PeakGrowthOf([&] {
      if (Run.Wide) {
        Result = Host.CheckHashesFromFileW(reinterpret_cast<const char16_t*>(ListW.c_str()),
                                           reinterpret_cast<const char16_t*>(BaseW.c_str()), None,
                                           Reports, 0);
      } else {
        Host.CheckHashesFromFile(List.c_str(), Folder.Path().c_str(), None, Reports, 0);
      }
    });
    // Every line a file that is not intact.
    if (Run.Wide) {
      EXPECT_EQ(Result, Run.Lines);
    }
    std::printf("%s: list of %.1f MB, peak %.1f MB above the start, %.2f times the list\n",
                Run.Export, Size / 1e6, Growth / 1e6, double(Growth) / double(Size));
    EXPECT_GT(Growth, 0u) << "no peak measured";
    EXPECT_LT(Growth, 3 * Size);
    DeleteFileW(ListW.c_str());
  }
}
