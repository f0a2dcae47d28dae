// Damaged checksum lists, through the DLL that this test program was built
// for (CaseHost()): a list
// whose bytes cannot be read as the text they claim to be ends the call
// with a failure of its own, before any callback and without touching an
// earlier log, instead of reading as a list with fewer entries or none. A
// NUL that only pads the end of a list stays harmless.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CaseChecks.h"
#include "FailureCodes.h"
#include "ResultCodes.h"
#include "WinApi.h"

namespace {

const std::string kEntry = std::string(kAMd5) + " *a.txt\r\n";
const std::string kUtf8Mark = "\xEF\xBB\xBF";

std::string Utf16Le(const std::string& Ascii) {
  std::string Bytes;
  for (const char C : Ascii) {
    Bytes += C;
    Bytes += '\0';
  }
  return Bytes;
}

struct TListCase {
  const char* Label;
  std::string Bytes;
};

// The batch over List with WriteLog set, beside an earlier log; it may end
// in the library's own failure. What left the call is the host's
// LastRaised().
std::vector<TCaseReport> RunOver(TCaseHost& Host, const std::string& Dir,
                                 const std::string& Bytes) {
  const std::string List = Dir + "\\files.md5";
  WriteFileText(List, Bytes);
  WriteFileText(Dir + "\\Hashes.log", kEarlierLog);
  TCaseCallback Callback;
  Callback.MayFail = true;
  std::vector<TCaseReport> Reports;
  Host.CheckHashesFromFile(List.c_str(), Dir.c_str(), Callback, Reports, 1);
  EXPECT_TRUE(OpenableForWriting(List)) << "the list is still held";
  return Reports;
}

TEST(SharedDamagedList, EndsTheCallWithItsOwnFailureBeforeAnyCallback) {
  TCaseHost& Host = CaseHost();
  const std::string Dir = ScratchFolder("damaged-list");
  WriteFileText(Dir + "\\a.txt", "a");
  const TListCase Cases[] = {
      {"one invalid byte after a UTF-8 mark", kUtf8Mark + kEntry + "\xFF" + kEntry},
      {"a lone lead byte at the end of a UTF-8 list", kUtf8Mark + kEntry + "\xC3"},
      {"an overlong NUL in a UTF-8 list", kUtf8Mark + "\xC0\x80" + kEntry},
      {"a NUL byte in the middle", kEntry + std::string(1, '\0') + kEntry},
      {"NUL bytes after a first entry, then another", kEntry + std::string(4096, '\0') + kEntry},
      {"a NUL after a UTF-8 mark, then an entry", kUtf8Mark + kEntry + std::string(1, '\0') + "x"},
      {"a NUL code unit in a UTF-16 list",
       "\xFF\xFE" + Utf16Le(kEntry) + std::string(2, '\0') + Utf16Le(kEntry)},
      {"UTF-16 without a mark", Utf16Le(kEntry)},
  };
  for (const TListCase& Case : Cases) {
    SCOPED_TRACE(Case.Label);
    const std::vector<TCaseReport> Reports = RunOver(Host, Dir, Case.Bytes);
    const TCaseRaised& Raised = Host.LastRaised();
    ASSERT_TRUE(Raised.Raised) << "the call returned";
    EXPECT_EQ(Raised.Code, kFailureListDamaged) << std::hex << Raised.Code;
    EXPECT_EQ(Raised.Flags & EXCEPTION_NONCONTINUABLE, uint32_t{EXCEPTION_NONCONTINUABLE});
    ASSERT_EQ(Raised.Parameters.size(), 1u);
    EXPECT_EQ(Raised.Parameters[0], 0u) << "no Windows error stands behind it";
    EXPECT_TRUE(Reports.empty()) << "a callback was called";
    EXPECT_EQ(ReadFileText(Dir + "\\Hashes.log"), kEarlierLog);
  }
}

TEST(SharedDamagedList, NulsThatOnlyPadTheEndAreHarmless) {
  TCaseHost& Host = CaseHost();
  const std::string Dir = ScratchFolder("padded-list");
  WriteFileText(Dir + "\\a.txt", "a");
  const TListCase Cases[] = {
      {"NUL bytes after the last line", kEntry + std::string(4096, '\0')},
      {"NULs, blanks and line breaks after the last line",
       kEntry + std::string("\0 \t\r\n\0\0\n", 8)},
      {"NULs after the last line of a UTF-8 list", kUtf8Mark + kEntry + std::string(3, '\0')},
      {"NUL code units after the last line of a UTF-16 list",
       "\xFF\xFE" + Utf16Le(kEntry) + std::string(8, '\0')},
      {"a NUL right after the entry, no line break",
       std::string(kAMd5) + " *a.txt" + std::string(2, '\0')},
  };
  for (const TListCase& Case : Cases) {
    SCOPED_TRACE(Case.Label);
    const std::vector<TCaseReport> Reports = RunOver(Host, Dir, Case.Bytes);
    EXPECT_FALSE(Host.LastRaised().Raised) << "exception " << std::hex << Host.LastRaised().Code;
    ASSERT_EQ(Reports.size(), 2u);
    EXPECT_EQ(Reports[1].TotalFiles, 1);
    EXPECT_EQ(Reports[1].Status, kResultOk);
  }
}

}  // namespace
