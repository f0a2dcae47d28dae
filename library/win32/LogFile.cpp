#include "LogFile.h"

#include <cstdint>
#include <new>

#include "BatchFailure.h"
#include "BoundaryText.h"
#include "LocaleSettings.h"
#include "PathNames.h"
#include "Utf8.h"
#include "WinApi.h"

namespace {

// How long a replace of the log waits for another process that holds the
// log or replaces it too.
constexpr DWORD kReplaceWaitMilliseconds = 250;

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

// Windows refuses to replace a read-only file; Wine's rename would replace
// it all the same, so the attribute is asked first. Nothing is opened.
void RefuseReadOnlyLog(const std::u16string& Place) {
  const DWORD Attributes = GetFileAttributesW(WidePtr(Place));
  if (Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
      (Attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    FailBatch(kFailureLogCreate);
  }
}

// The new log while it is written: a file of its own beside the log,
// created new under a name that nothing there has, so that no existing
// file and no link is ever opened. Deleted again on every path on which it
// does not become the log.
class TTemporaryLog {
 public:
  explicit TTemporaryLog(std::u16string_view ListPath) {
    // Tries a few names; another file of the same name is the only reason
    // to try the next. The first name mixes the process and the time, the
    // next ones follow from it, so that two setups running at once part
    // after one collision. Nothing here needs to be unpredictable: the file
    // is created new, never opened when it exists.
    uint32_t Unique = GetCurrentProcessId() * kSpreadFactor ^ GetTickCount();
    for (int Attempt = 0; Attempt < kAttempts;
         ++Attempt, Unique = Unique * kNextFactor + kNextIncrement) {
      fPath = TemporaryLogPathFor(ListPath, Unique);
      fHandle = CreateFileW(WidePtr(fPath), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
      if (fHandle != INVALID_HANDLE_VALUE) return;
      const DWORD Error = GetLastError();
      if (Error != ERROR_FILE_EXISTS && Error != ERROR_ALREADY_EXISTS) break;
    }
    FailBatch(kFailureLogCreate);
  }
  ~TTemporaryLog() {
    Close();
    if (!fKept) DeleteFileW(WidePtr(fPath));
  }
  TTemporaryLog(const TTemporaryLog&) = delete;
  TTemporaryLog& operator=(const TTemporaryLog&) = delete;

  HANDLE Handle() const { return fHandle; }
  const std::u16string& Path() const { return fPath; }
  void Close() {
    if (fHandle != INVALID_HANDLE_VALUE) CloseHandle(fHandle);
    fHandle = INVALID_HANDLE_VALUE;
  }
  // It has become the log.
  void Kept() { fKept = true; }

 private:
  static constexpr int kAttempts = 16;
  // 2^32 divided by the golden ratio (Knuth's multiplicative hashing):
  // process ids that differ in their low bits give names that differ in all.
  static constexpr uint32_t kSpreadFactor = 2654435761u;
  // The linear congruential step of Numerical Recipes, whose period is the
  // whole 32-bit range: the names tried never repeat within the attempts.
  static constexpr uint32_t kNextFactor = 1664525u;
  static constexpr uint32_t kNextIncrement = 1013904223u;
  std::u16string fPath;
  HANDLE fHandle = INVALID_HANDLE_VALUE;
  bool fKept = false;
};

// One rename: a link named Hashes.log is replaced itself, never written
// through, and a reader sees the earlier log or the new one, never a part.
// While another process holds the log open, or replaces it with its own at
// the same moment, the rename is refused (access denied, or a sharing
// violation); such a hold lasts moments, so the rename is tried again for a
// short while before the log counts as not written. The last error is the
// rename's.
bool ReplaceLog(const std::u16string& Temporary, const std::u16string& Place) {
  const DWORD Start = GetTickCount();
  for (DWORD Pause = 1;; Pause = Pause < 16 ? Pause * 2 : Pause) {
    if (MoveFileExW(WidePtr(Temporary), WidePtr(Place),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    const DWORD Error = GetLastError();
    if ((Error != ERROR_ACCESS_DENIED && Error != ERROR_SHARING_VIOLATION) ||
        GetTickCount() - Start >= kReplaceWaitMilliseconds) {
      SetLastError(Error);
      return false;
    }
    Sleep(Pause);
  }
}

void WriteAll(HANDLE File, const std::string& Bytes) {
  std::size_t Done = 0;
  while (Done < Bytes.size()) {
    const std::size_t Left = Bytes.size() - Done;
    const DWORD Ask = Left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(Left);
    DWORD Written = 0;
    if (!WriteFile(File, Bytes.data() + Done, Ask, &Written, nullptr)) {
      FailBatch(kFailureLogWrite);
    }
    if (Written == 0) {
      SetLastError(ERROR_DISK_FULL);
      FailBatch(kFailureLogWrite);
    }
    Done += Written;
  }
}

}  // namespace

namespace {

TLocalTime MomentOf(const SYSTEMTIME& Now) {
  return {Now.wYear, Now.wMonth, Now.wDay, Now.wHour, Now.wMinute, Now.wSecond, Now.wMilliseconds};
}

std::u16string StampOf(const SYSTEMTIME& Now) {
  const TRegionalSettings& Settings = RegionalSettings();
  return ComposeStamp(MomentOf(Now), FormatDate(Now, Settings.ShortDatePattern), Settings.Time);
}

}  // namespace

std::u16string LocalStamp() {
  SYSTEMTIME Now;
  GetLocalTime(&Now);
  return StampOf(Now);
}

std::u16string TLocalStamps::operator()() {
  SYSTEMTIME Now;
  GetLocalTime(&Now);
  const TLocalTime Moment = MomentOf(Now);
  if (!fMade || !SameStampMoment(Moment, fMoment)) {
    fStamp = StampOf(Now);
    fMoment = Moment;
    fMade = true;
  }
  return fStamp;
}

TEncodedLog::TEncodedLog(TLogEncoding Encoding) : fEncoding(Encoding) {
  if (Encoding == TLogEncoding::Utf8WithMark || GetACP() == CP_UTF8) {
    fBlocks.emplace_back("\xEF\xBB\xBF");
  }
}

void TEncodedLog::AddLine(std::initializer_list<std::u16string_view> Pieces) {
  for (const std::u16string_view Piece : Pieces) {
    if (Piece.size() < kOwnBlock) {
      fPending.append(Piece);
      continue;
    }
    Flush();
    Encode(Piece);
  }
  fPending.append(u"\r\n");
  if (fPending.size() >= kGathered) Flush();
}

const std::vector<std::string>& TEncodedLog::Blocks() {
  Flush();
  if (fFailed) {
    // The text cannot become the log's bytes: the log cannot be written,
    // whatever memory there is.
    SetLastError(fError);
    FailBatch(kFailureLogWrite);
  }
  return fBlocks;
}

void TEncodedLog::Encode(std::u16string_view Text) {
  if (fFailed || Text.empty()) return;
  std::string Block;
  if (fEncoding == TLogEncoding::Utf8WithMark) {
    AppendUtf8(Block, Text);
  } else if (!AppendAnsiBoundary(Block, Text)) {
    fFailed = true;
    fError = GetLastError();
    return;
  }
  fBlocks.push_back(std::move(Block));
}

void TEncodedLog::Flush() {
  Encode(fPending);
  fPending.clear();
}

void SaveLog(TEncodedLog& Log, std::u16string_view ListPath) {
  // Everything is converted before anything is created, so that a failure
  // there leaves the folder as it was.
  const std::vector<std::string>& Blocks = Log.Blocks();
  const std::u16string Place = LogPathFor(ListPath);
  RefuseReadOnlyLog(Place);
  TTemporaryLog Temporary(ListPath);
  for (const std::string& Block : Blocks) WriteAll(Temporary.Handle(), Block);
  if (!FlushFileBuffers(Temporary.Handle())) {
    FailBatch(kFailureLogWrite);
  }
  Temporary.Close();
  if (!ReplaceLog(Temporary.Path(), Place)) FailBatch(kFailureLogCreate);
  Temporary.Kept();
}

void SaveLog(const TLogLines& Log, std::u16string_view ListPath, TLogEncoding Encoding) {
  TEncodedLog Encoded(Encoding);
  for (const std::u16string& Line : Log.Lines()) Encoded.AddLine({Line});
  SaveLog(Encoded, ListPath);
}
