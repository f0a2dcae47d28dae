// The verification log's contact with the system, called directly: the
// time stamp from the clock and the regional settings, and the one write of
// Hashes.log beside the list.
#include <gtest/gtest.h>

#include <string>

#include "CaughtFailure.h"
#include "DllHarness.h"
#include "LogFile.h"
#include "PathNames.h"
#include "ResultCodes.h"
#include "Utf8.h"
#include "WholeAnsiConversion.h"

namespace {

std::u16string Utf16(const std::string& Ansi) {
  const std::wstring Text = Wide(Ansi);
  return std::u16string(Text.begin(), Text.end());
}

// A log of each kind of line, every stamp "[S]".
TLogLines SampleLog() {
  TLogLines Log([] { return std::u16string(u"[S]"); });
  Log.AddFileLine(kResultOk, u"C:\\a.txt", u"ab", u"AB");
  Log.AddInterruption();
  Log.AddSummary(3, 1);
  return Log;
}

// The same log as bytes, for a system whose ANSI code page is not UTF-8.
const std::string kSampleBytes =
    "[S]:  [C:\\a.txt]  Expected Hash:  [ab]  Calculated Hash:  [AB]  Status:  [Hash OK]\r\n"
    "[S]:  Check of files has been interrupted!\r\n"
    "[S]:  Total Files:  3  Files Processed:  1  Ok:  1  Missing:  0  Bad:  0\r\n";

TEST(LogFile, SavedBesideTheListReplacingAnEarlierLogWhole) {
  ASSERT_NE(GetACP(), UINT{CP_UTF8}) << "the bytes below are those of a single-byte code page";
  const std::string Dir = ScratchFolder("log-file-save");
  WriteFileText(Dir + "\\Hashes.log", std::string(1000, 'x'));
  SaveLog(SampleLog(), Utf16(Dir + "\\files.md5"));
  EXPECT_EQ(ReadFileText(Dir + "\\Hashes.log"), kSampleBytes);
  EXPECT_TRUE(OpenableForWriting(Dir + "\\Hashes.log")) << "the log is still held";
}

TEST(LogFile, AListWithoutFolderPutsTheLogInTheCurrentFolder) {
  const std::string Dir = ScratchFolder("log-file-current");
  wchar_t Before[MAX_PATH] = {};
  ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, Before), 0u);
  ASSERT_TRUE(SetCurrentDirectoryW(Wide(Dir).c_str()));
  SaveLog(SampleLog(), u"files.md5");
  SetCurrentDirectoryW(Before);
  EXPECT_EQ(ReadFileText(Dir + "\\Hashes.log"), kSampleBytes);
}

TEST(LogFile, ALogThatCannotBeCreatedFailsWithItsCodeAndLeavesTheEarlierOne) {
  const std::string Dir = ScratchFolder("log-file-failures");
  const std::string Log = Dir + "\\Hashes.log";
  WriteFileText(Log, "an earlier log\r\n");
  const struct {
    const char* Label;
    std::string List;
    bool HoldLog;  // Hashes.log open elsewhere without sharing
    DWORD SystemError;
  } Cases[] = {
      {"folder missing", Dir + "\\no-such\\files.md5", false, ERROR_PATH_NOT_FOUND},
      {"log open elsewhere", Dir + "\\files.md5", true, ERROR_ACCESS_DENIED},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Label);
    HANDLE Holder = INVALID_HANDLE_VALUE;
    if (Case.HoldLog) {
      Holder = CreateFileW(Wide(Log).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
      EXPECT_NE(Holder, INVALID_HANDLE_VALUE);
    }
    const auto Failure = FailureOf([&] { SaveLog(SampleLog(), Utf16(Case.List)); });
    if (Holder != INVALID_HANDLE_VALUE) CloseHandle(Holder);
    ASSERT_TRUE(Failure.has_value()) << "the log was saved";
    EXPECT_EQ(Failure->Code(), kFailureLogCreate);
    EXPECT_EQ(Failure->SystemError(), Case.SystemError);
    EXPECT_EQ(ReadFileText(Log), "an earlier log\r\n");
  }
}

// A batch's log is encoded as its lines are added, long pieces where they
// lie and short ones gathered: the same bytes as the whole text of the same
// lines encoded at once, in either encoding.
TEST(LogFile, LinesEncodedAsTheyComeAreTheBytesOfTheWholeText) {
  // A name longer than a block of its own, with pairs, lone surrogates,
  // characters outside the code page and separators throughout; a base
  // folder that ends in a backslash and one that does not.
  std::u16string LongName;
  while (LongName.size() < 70000) LongName.append(u"ab\\\U0001F600\x0416\xD83D:\x00E9.");
  const std::u16string Bases[] = {u"C:\\D\x0416", u"C:\\Data\\"};
  const auto Stamp = [] { return std::u16string(u"[S]"); };
  for (const TLogEncoding Encoding : {TLogEncoding::AnsiCodePage, TLogEncoding::Utf8WithMark}) {
    SCOPED_TRACE(Encoding == TLogEncoding::AnsiCodePage ? "ANSI code page" : "UTF-8");
    TLogLines Whole(Stamp);
    TEncodedLog Bytes(Encoding);
    TLogLines AsTheyCome(Stamp, &Bytes);
    // Enough short lines that the gathered ones are encoded in between.
    for (int Line = 0; Line < 400; ++Line) {
      const std::u16string& Base = Bases[Line % 2];
      const std::u16string Name =
          Line == 7 || Line == 300 ? LongName : u"f" + std::u16string(700, u'\x0416');
      const int Result = Line % 3 == 0 ? kResultOk : kResultMissing;
      Whole.AddFileLine(Result, EntryFullPath(Base, Name), u"ab\U0001F600", u"AB");
      AsTheyCome.AddFileLine(Result, EntryFullPathParts(Base, Name), u"ab\U0001F600", u"AB");
    }
    Whole.AddInterruption();
    AsTheyCome.AddInterruption();
    Whole.AddSummary(400, 400);
    AsTheyCome.AddSummary(400, 400);
    std::string Expected;
    if (Encoding == TLogEncoding::Utf8WithMark) {
      Expected = "\xEF\xBB\xBF" + EncodeUtf8(Whole.Text());
    } else {
      if (GetACP() == CP_UTF8) Expected = "\xEF\xBB\xBF";
      Expected += WholeAnsiConversion(Whole.Text());
    }
    std::string Got;
    for (const std::string& Block : Bytes.Blocks()) Got += Block;
    EXPECT_GT(Bytes.Blocks().size(), 4u) << "the pieces were not encoded apart";
    EXPECT_EQ(Got.size(), Expected.size());
    EXPECT_TRUE(Got == Expected);
  }
}

// The stamp's date is the user's short date of the moment, as the system's
// own date formatting gives it.
TEST(LogFile, StampBeginsWithTodayInTheUsersShortDate) {
  for (int Try = 0; Try < 3; ++Try) {
    SYSTEMTIME Now;
    GetLocalTime(&Now);
    wchar_t Date[128] = {};
    ASSERT_GT(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &Now, nullptr, Date, 128), 1);
    const std::u16string Stamp = LocalStamp();
    SYSTEMTIME After;
    GetLocalTime(&After);
    if (After.wDay != Now.wDay) continue;  // midnight passed in between
    const std::wstring Text(Stamp.begin(), Stamp.end());
    EXPECT_EQ(Text.substr(0, 1 + wcslen(Date)), L"[" + std::wstring(Date));
    EXPECT_EQ(Text.back(), L']');
    return;
  }
  FAIL() << "the date changed under every try";
}

// A batch's stamps are LocalStamp's, made again when the second changes.
TEST(LogFile, BatchStampsAreTheMomentsStamps) {
  TLocalStamps Stamps;
  for (int Line = 0; Line < 3; ++Line) {
    for (int Try = 0;; ++Try) {
      ASSERT_LT(Try, 5) << "the second changed under every try";
      const std::u16string Before = LocalStamp();
      const std::u16string Batch = Stamps();
      if (LocalStamp() != Before) continue;  // a second passed in between
      EXPECT_EQ(Batch, Before);
      break;
    }
    Sleep(600);
  }
}

}  // namespace
