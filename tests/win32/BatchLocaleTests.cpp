// The verification log under the Windows locales that Wine takes from
// LC_ALL: the time stamp in each locale's regional settings, and a base
// folder outside ASCII written in the ANSI code page 1251.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BatchHost.h"

namespace {

// What Wine's locale data holds for the locales the tests run under.
struct TLocaleRow {
  std::wstring Name;
  std::string ShortDate;
  bool TwelveHour;
  bool LeadingZero;
};

const std::vector<TLocaleRow> kLocales = {
    {L"ru-RU", "dd.MM.yyyy", false, true},
    {L"en-US", "M/d/yyyy", true, false},
    {L"ja-JP", "yyyy/M/d", false, false},
};

std::wstring LocaleName() {
  wchar_t Name[LOCALE_NAME_MAX_LENGTH] = {};
  GetUserDefaultLocaleName(Name, LOCALE_NAME_MAX_LENGTH);
  return Name;
}

const TLocaleRow* ThisLocale() {
  for (const TLocaleRow& Row : kLocales) {
    if (Row.Name == LocaleName()) return &Row;
  }
  return nullptr;
}

std::string Narrow(const std::wstring& Text) {
  return std::string(Text.begin(), Text.end());  // ASCII settings only
}

std::string LocaleInfo(LCTYPE Item) {
  wchar_t Value[96] = {};
  GetLocaleInfoW(LOCALE_USER_DEFAULT, Item, Value, 96);
  return Narrow(Value);
}

std::string Digits(int Value, bool TwoDigits) {
  char Text[16];
  if (TwoDigits) {
    std::snprintf(Text, sizeof Text, "%02d", Value);
  } else {
    std::snprintf(Text, sizeof Text, "%d", Value);
  }
  return Text;
}

// The date by the pattern letters these locales use: yyyy, MM, M, dd, d.
std::string FormatDate(const std::string& Pattern, const SYSTEMTIME& Time) {
  std::string Text;
  for (std::size_t i = 0; i < Pattern.size();) {
    const char C = Pattern[i];
    std::size_t Run = 1;
    while (i + Run < Pattern.size() && Pattern[i + Run] == C) ++Run;
    if (C == 'y') {
      Text += std::to_string(Time.wYear);
    } else if (C == 'M') {
      Text += Digits(Time.wMonth, Run == 2);
    } else if (C == 'd') {
      Text += Digits(Time.wDay, Run == 2);
    } else {
      Text.append(Run, C);
    }
    i += Run;
  }
  return Text;
}

std::string ExpectedStamp(const TLocaleRow& Row, const SYSTEMTIME& Time) {
  int Hour = Time.wHour;
  if (Row.TwelveHour) Hour = Hour % 12 == 0 ? 12 : Hour % 12;
  std::string Clock = Digits(Hour, Row.LeadingZero) + ":" + Digits(Time.wMinute, true) + ":" +
                      Digits(Time.wSecond, true);
  if (Row.TwelveHour) Clock += Time.wHour < 12 ? " AM" : " PM";
  std::string Stamp(1, '[');
  Stamp += FormatDate(Row.ShortDate, Time);
  Stamp += ' ';
  Stamp += Clock;
  Stamp += ']';
  return Stamp;
}

bool SameSecond(const SYSTEMTIME& A, const SYSTEMTIME& B) {
  return A.wYear == B.wYear && A.wMonth == B.wMonth && A.wDay == B.wDay && A.wHour == B.wHour &&
         A.wMinute == B.wMinute && A.wSecond == B.wSecond;
}

std::string ScratchName(const std::string& Test) { return Test + "-" + Narrow(LocaleName()); }

// The expected stamps are composed here from the row, so the settings the
// row stands for are first checked against the locale itself.
TEST(BatchLocale, SettingsAsMeasured) {
  const TLocaleRow* Row = ThisLocale();
  ASSERT_NE(Row, nullptr) << "not a locale of the table: " << Narrow(LocaleName());
  EXPECT_EQ(LocaleInfo(LOCALE_SSHORTDATE), Row->ShortDate);
  EXPECT_EQ(LocaleInfo(LOCALE_STIME), ":");
  EXPECT_EQ(LocaleInfo(LOCALE_ITIME), Row->TwelveHour ? "0" : "1");
  EXPECT_EQ(LocaleInfo(LOCALE_ITLZERO), Row->LeadingZero ? "1" : "0");
  if (Row->TwelveHour) {
    EXPECT_EQ(LocaleInfo(LOCALE_ITIMEMARKPOSN), "0");
    EXPECT_EQ(LocaleInfo(LOCALE_S1159), "AM");
    EXPECT_EQ(LocaleInfo(LOCALE_S2359), "PM");
  }
}

TEST(BatchLocale, StampInRegionalSettings) {
  const TLocaleRow* Row = ThisLocale();
  ASSERT_NE(Row, nullptr);
  const TFolder Folder(ScratchName("batch-stamp"));
  const std::string List = Folder.Put("files.md5", "");
  // The stamp is taken inside the call; a call that straddles a second is
  // run again.
  for (int Attempt = 0; Attempt < 5; ++Attempt) {
    SYSTEMTIME Before, After;
    GetLocalTime(&Before);
    RunBatch(List, Folder.Path(), 1);
    GetLocalTime(&After);
    if (!SameSecond(Before, After)) continue;
    const std::vector<std::string> Lines = LogLines(Folder.Read("Hashes.log"));
    ASSERT_EQ(Lines.size(), 1u);
    EXPECT_EQ(StampOf(Lines[0]), ExpectedStamp(*Row, Before));
    return;
  }
  FAIL() << "every call straddled a second";
}

// Under ru-RU the ANSI code page is 1251: a name outside ASCII, given in
// the base folder or read from a UTF-8 list, reaches the file through it,
// and the log carries it in it.
TEST(BatchLocale, CyrillicNamesInCodePage1251) {
  ASSERT_EQ(GetACP(), 1251u);
  const std::string Data1251 = "\xC4\xE0\xED\xED\xFB\xE5";  // "Данные"
  const std::string DataUtf8 = "\xD0\x94\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5";
  const std::string Digest = "0CC175B9C0F1B6A831C399E269772661";
  struct TCase {
    const char* Label;
    std::string BaseTail;  // after the scratch folder
    std::string ListText;
  };
  const std::vector<TCase> Cases = {
      {"Cyrillic base folder", "\\" + Data1251, Digest + " *a.txt\r\n"},
      {"Cyrillic folder in a UTF-8 list", "",
       "\xEF\xBB\xBF" + Digest + " *" + DataUtf8 + "\\a.txt\r\n"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Label);
    const TFolder Folder(ScratchName("batch-cyrillic"));
    Folder.Put(Data1251 + "\\a.txt", "a");
    const std::string List = Folder.Put("files.md5", Case.ListText);
    const std::string Base = Folder.Path() + Case.BaseTail;
    const TBatchRun Run = RunBatch(List, Base, 1);
    ASSERT_EQ(Run.Reports.size(), 2u);
    EXPECT_EQ(Run.Reports[1].Status, kResultOk);
    const std::vector<std::string> Lines = LogLines(Folder.Read("Hashes.log"));
    ASSERT_EQ(Lines.size(), 2u);
    EXPECT_EQ(WithoutStamp(Lines[0]), ":  [" + Folder.At(Data1251) + "\\a.txt]  Expected Hash:  [" +
                                          Digest + "]  Calculated Hash:  [" + Digest +
                                          "]  Status:  [Hash OK]");
  }
}

}  // namespace
