#include "LogFile.h"

#include <climits>
#include <cstdint>
#include <new>

#include "BatchFailure.h"
#include "LocaleSettings.h"
#include "PathNames.h"
#include "WinApi.h"

namespace {

std::u16string FormatDate(const SYSTEMTIME& Now, const std::u16string& Pattern) {
  const wchar_t* Format = WidePtr(Pattern);
  wchar_t Buffer[128];
  const int Length = GetDateFormatW(LOCALE_USER_DEFAULT, 0, &Now, Format, Buffer, 128);
  if (Length <= 1) {
    return {};
  }
  return std::u16string(reinterpret_cast<const char16_t*>(Buffer),
                        static_cast<std::size_t>(Length - 1));
}

// The log's bytes: the optional mark, then the text in the ANSI code page.
std::string EncodeLog(const std::u16string& Text) {
  const bool Utf8 = GetACP() == CP_UTF8;
  std::string Bytes = Utf8 ? std::string("\xEF\xBB\xBF") : std::string();
  if (Text.empty()) {
    return Bytes;
  }
  if (Text.size() > static_cast<std::size_t>(INT_MAX / 4)) {
    throw std::bad_alloc();
  }
  const wchar_t* Wide = WidePtr(Text);
  const int WideLength = static_cast<int>(Text.size());
  const int Length = WideCharToMultiByte(CP_ACP, 0, Wide, WideLength, nullptr, 0, nullptr, nullptr);
  if (Length <= 0) {
    throw std::bad_alloc();
  }
  const std::size_t Start = Bytes.size();
  Bytes.resize(Start + static_cast<std::size_t>(Length));
  WideCharToMultiByte(CP_ACP, 0, Wide, WideLength, Bytes.data() + Start, Length, nullptr, nullptr);
  return Bytes;
}

}  // namespace

std::u16string LocalStamp() {
  SYSTEMTIME Now;
  GetLocalTime(&Now);
  const TRegionalSettings& Settings = RegionalSettings();
  const TLocalTime Time{Now.wYear,   Now.wMonth,  Now.wDay,         Now.wHour,
                        Now.wMinute, Now.wSecond, Now.wMilliseconds};
  return ComposeStamp(Time, FormatDate(Now, Settings.ShortDatePattern), Settings.Time);
}

void SaveLog(const TLogLines& Log, std::u16string_view ListPath) {
  // Everything is converted before the file is created, so that a failure
  // there leaves an earlier log untouched.
  const std::string Bytes = EncodeLog(Log.Text());
  const std::u16string Place = LogPathFor(ListPath);
  const TFileHandle File(CreateFileW(WidePtr(Place), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!File.Valid()) {
    FailBatch(kFailureLogCreate);
  }
  std::size_t Done = 0;
  while (Done < Bytes.size()) {
    const std::size_t Left = Bytes.size() - Done;
    const DWORD Ask = Left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(Left);
    DWORD Written = 0;
    if (!WriteFile(File.Get(), Bytes.data() + Done, Ask, &Written, nullptr)) {
      FailBatch(kFailureLogWrite);
    }
    if (Written == 0) {
      SetLastError(ERROR_DISK_FULL);
      FailBatch(kFailureLogWrite);
    }
    Done += Written;
  }
}
