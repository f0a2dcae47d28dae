#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <algorithm>
#include <cstdlib>

#include "PathNames.h"
#include "Platform.h"
#include "Utf8.h"

namespace {

HANDLE Handle(TStandardStream Stream) {
  return GetStdHandle(Stream == TStandardStream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

bool IsConsole(HANDLE Output) {
  DWORD Mode;
  return GetConsoleMode(Output, &Mode) != 0;
}

std::wstring Wide(std::u16string_view Text) { return std::wstring(Text.begin(), Text.end()); }

std::string MessageOf(DWORD Code) {
  wchar_t* Text = nullptr;
  const DWORD Length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, Code, 0, reinterpret_cast<wchar_t*>(&Text), 0, nullptr);
  std::u16string Message(Text, Text + Length);
  LocalFree(Text);
  while (!Message.empty() && (Message.back() == u'\n' || Message.back() == u'\r' ||
                              Message.back() == u' ' || Message.back() == u'.')) {
    Message.pop_back();
  }
  if (Message.empty()) return "Windows error " + std::to_string(Code);
  return EncodeUtf8(Message);
}

}  // namespace

std::filesystem::path PathFromUtf8(std::string_view Text) {
  return std::filesystem::path(Wide(DecodeUtf8Leniently(Text)));
}

std::string Utf8FromPath(const std::filesystem::path& Path) {
  const std::wstring& Native = Path.native();
  return EncodeUtf8(std::u16string(Native.begin(), Native.end()));
}

std::filesystem::path EntryPath(const std::filesystem::path& Base, std::u16string_view FilePath) {
  const std::wstring& Native = Base.native();
  const std::u16string Folder(Native.begin(), Native.end());
  const std::u16string Full = EntryFullPath(Folder, FilePath);
  // An entry that makes the path another drive's, a pipe or a share names
  // nothing below the base folder.
  if (!JoinKeepsBaseForm(Folder, Full)) return {};
  return std::filesystem::path(Wide(Full));
}

bool WriteText(TStandardStream Stream, std::string_view Text) {
  const HANDLE Output = Handle(Stream);
  if (IsConsole(Output)) {
    // A console shows characters, whatever its code page: any name appears
    // as it is.
    const std::u16string Characters = DecodeUtf8Leniently(Text);
    // Older consoles refuse a write of much more than 64 KiB at once: a list
    // written to the console goes in pieces, never between the two halves
    // of a surrogate pair.
    constexpr std::size_t Piece = 16384;
    for (std::size_t At = 0; At < Characters.size();) {
      std::size_t Count = std::min(Piece, Characters.size() - At);
      if (At + Count < Characters.size() && Characters[At + Count - 1] >= 0xD800 &&
          Characters[At + Count - 1] <= 0xDBFF) {
        --Count;
      }
      DWORD Written = 0;
      if (!WriteConsoleW(Output, Characters.data() + At, static_cast<DWORD>(Count), &Written,
                         nullptr)) {
        return false;
      }
      At += Count;
    }
    return true;
  }
  while (!Text.empty()) {
    DWORD Written = 0;
    if (!WriteFile(Output, Text.data(), static_cast<DWORD>(Text.size()), &Written, nullptr)) {
      return false;
    }
    Text.remove_prefix(Written);
  }
  return true;
}

bool IsTerminal(TStandardStream Stream) { return IsConsole(Handle(Stream)); }

std::size_t TerminalColumns(TStandardStream Stream) {
  CONSOLE_SCREEN_BUFFER_INFO Info;
  if (GetConsoleScreenBufferInfo(Handle(Stream), &Info)) {
    const int Columns = Info.srWindow.Right - Info.srWindow.Left + 1;
    if (Columns > 0) return static_cast<std::size_t>(Columns);
  }
  return 80;
}

// A console without the terminal's controls (every one before Windows 10,
// and Windows 10's unless asked for them) knows the carriage return but not
// "clear to the end of the line": the line is filled with blanks instead.
// One column is left free, since writing the last one moves the cursor to
// the next line.
std::string RedrawnLine(std::string_view Line, std::size_t Columns) {
  std::string Text = "\r";
  Text += Line;
  std::size_t Used = 0;
  for (const char C : Line) Used += (static_cast<unsigned char>(C) & 0xC0) != 0x80;
  if (Used + 1 < Columns) Text.append(Columns - 1 - Used, ' ');
  return Text;
}

std::string ClearedLine(std::size_t Columns) {
  std::string Text = "\r";
  Text.append(Columns > 1 ? Columns - 1 : 0, ' ');
  Text += '\r';
  return Text;
}

TInputFile::~TInputFile() {
  if (fHandle != -1) CloseHandle(reinterpret_cast<HANDLE>(fHandle));
}

namespace {

HANDLE OpenToRead(const std::filesystem::path& Path, DWORD Flags) {
  return CreateFileW(Path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_FLAG_SEQUENTIAL_SCAN | Flags, nullptr);
}

// Whether the handle, opened without following a last reparse point, is a
// link (symbolic, or a junction): a file of any other kind of reparse point
// (deduplicated, a cloud placeholder) is a file, whose content only an
// open that follows it reads.
bool IsLink(HANDLE File, bool& OtherReparsePoint) {
  OtherReparsePoint = false;
  FILE_ATTRIBUTE_TAG_INFO Tag{};
  if (!GetFileInformationByHandleEx(File, FileAttributeTagInfo, &Tag, sizeof Tag) ||
      (Tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return false;
  }
  if (Tag.ReparseTag == IO_REPARSE_TAG_SYMLINK || Tag.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT) {
    return true;
  }
  OtherReparsePoint = true;
  return false;
}

}  // namespace

TInputFile::TOpen TInputFile::Open(const std::filesystem::path& Path, bool FollowLastLink) {
  if (Path.empty()) return TOpen::Missing;
  // Opened first and judged by the handle; a last link is opened itself
  // when it is not to be followed.
  HANDLE File = OpenToRead(Path, FollowLastLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  if (File != INVALID_HANDLE_VALUE && !FollowLastLink) {
    bool OtherReparsePoint = false;
    if (IsLink(File, OtherReparsePoint)) {
      fHandle = reinterpret_cast<intptr_t>(File);
      fError = "a link where a file was listed";
      return TOpen::Unreadable;
    }
    if (OtherReparsePoint) {
      CloseHandle(File);
      File = OpenToRead(Path, 0);
    }
  }
  if (File == INVALID_HANDLE_VALUE) {
    const DWORD Code = GetLastError();
    fError = MessageOf(Code);
    if (Code == ERROR_FILE_NOT_FOUND || Code == ERROR_PATH_NOT_FOUND ||
        Code == ERROR_INVALID_NAME || Code == ERROR_BAD_PATHNAME) {
      return TOpen::Missing;
    }
    // A folder cannot be opened without backup semantics: it is no file.
    const DWORD Attributes = GetFileAttributesW(Path.c_str());
    if (Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return TOpen::Missing;
    }
    return TOpen::Unreadable;
  }
  fHandle = reinterpret_cast<intptr_t>(File);
  // A device, a pipe or a console would block or never end: only disk files
  // are read, as the library reads only them.
  if (GetFileType(File) != FILE_TYPE_DISK) {
    fError = "not a file on a disk";
    return TOpen::Unreadable;
  }
  return TOpen::Opened;
}

long long TInputFile::Read(uint8_t* Buffer, std::size_t Size) {
  DWORD Count = 0;
  if (!ReadFile(reinterpret_cast<HANDLE>(fHandle), Buffer, static_cast<DWORD>(Size), &Count,
                nullptr)) {
    fError = MessageOf(GetLastError());
    return -1;
  }
  return Count;
}

namespace {

// The temporary output file that Ctrl-C, closing the console or an exit
// removes, or empty. It is open with delete sharing, so that it can be
// deleted from the handler's thread while the writer still holds it.
std::wstring gPendingOutput;
CRITICAL_SECTION gPendingLock;

void RemovePendingOutput() {
  EnterCriticalSection(&gPendingLock);
  if (!gPendingOutput.empty()) DeleteFileW(gPendingOutput.c_str());
  gPendingOutput.clear();
  LeaveCriticalSection(&gPendingLock);
}

BOOL WINAPI OnConsoleEnd(DWORD) {
  RemovePendingOutput();
  return FALSE;  // ended as without the handler
}

void SetPendingOutput(const std::wstring& Path) {
  static bool Installed = false;
  if (!Installed) {
    Installed = true;
    InitializeCriticalSection(&gPendingLock);
    std::atexit(RemovePendingOutput);
    SetConsoleCtrlHandler(OnConsoleEnd, TRUE);
  }
  EnterCriticalSection(&gPendingLock);
  gPendingOutput = Path;
  LeaveCriticalSection(&gPendingLock);
}

}  // namespace

TOutputFile::~TOutputFile() { Discard(); }

bool TOutputFile::Create(const std::filesystem::path& Final) {
  fFinal = Final;
  uint32_t Unique = GetCurrentProcessId() * 2654435761u ^ GetTickCount();
  DWORD Code = ERROR_SUCCESS;
  for (int Attempt = 0; Attempt < 16; ++Attempt, Unique = Unique * 1664525u + 1013904223u) {
    fTemporary = std::filesystem::path(Final.native() + Wide(TemporaryNameSuffix(Unique)));
    SetPendingOutput(fTemporary.native());
    const HANDLE File =
        CreateFileW(fTemporary.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (File != INVALID_HANDLE_VALUE) {
      fHandle = reinterpret_cast<intptr_t>(File);
      return true;
    }
    Code = GetLastError();
    SetPendingOutput({});
    if (Code != ERROR_FILE_EXISTS && Code != ERROR_ALREADY_EXISTS) break;
  }
  fError = MessageOf(Code);
  fTemporary.clear();
  return false;
}

bool TOutputFile::Write(std::string_view Bytes) {
  while (!Bytes.empty()) {
    const DWORD Ask = static_cast<DWORD>(std::min<std::size_t>(Bytes.size(), 1u << 30));
    DWORD Written = 0;
    if (!WriteFile(reinterpret_cast<HANDLE>(fHandle), Bytes.data(), Ask, &Written, nullptr) ||
        Written == 0) {
      fError = MessageOf(GetLastError());
      return false;
    }
    Bytes.remove_prefix(Written);
  }
  return true;
}

bool TOutputFile::Commit() {
  const HANDLE File = reinterpret_cast<HANDLE>(fHandle);
  fHandle = -1;
  bool Done = FlushFileBuffers(File) != 0;
  if (!Done) fError = MessageOf(GetLastError());
  CloseHandle(File);
  // One rename: a link at Final is replaced itself, never written through.
  if (Done && !MoveFileExW(fTemporary.c_str(), fFinal.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    Done = false;
    fError = MessageOf(GetLastError());
  }
  if (!Done) {
    Discard();
    return false;
  }
  SetPendingOutput({});
  fTemporary.clear();
  return true;
}

void TOutputFile::Discard() {
  if (fHandle != -1) CloseHandle(reinterpret_cast<HANDLE>(fHandle));
  fHandle = -1;
  if (!fTemporary.empty()) {
    SetPendingOutput({});
    DeleteFileW(fTemporary.c_str());
    fTemporary.clear();
  }
}

unsigned CoreCount() {
  SYSTEM_INFO Info;
  GetSystemInfo(&Info);
  return Info.dwNumberOfProcessors == 0 ? 1 : Info.dwNumberOfProcessors;
}

void SleepMilliseconds(unsigned Milliseconds) { Sleep(Milliseconds); }

void WaitForParentToEnd() {
  const HANDLE Snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (Snapshot == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32W Entry{};
  Entry.dwSize = sizeof(Entry);
  DWORD Parent = 0;
  for (BOOL More = Process32FirstW(Snapshot, &Entry); More;
       More = Process32NextW(Snapshot, &Entry)) {
    if (Entry.th32ProcessID == GetCurrentProcessId()) Parent = Entry.th32ParentProcessID;
  }
  CloseHandle(Snapshot);
  if (Parent == 0) return;
  const HANDLE Process =
      OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, Parent);
  if (Process == nullptr) return;
  // A process that started after this one only took the number of a parent
  // that has already ended.
  FILETIME ParentStart, OwnStart, Unused1, Unused2, Unused3;
  if (GetProcessTimes(Process, &ParentStart, &Unused1, &Unused2, &Unused3) &&
      GetProcessTimes(GetCurrentProcess(), &OwnStart, &Unused1, &Unused2, &Unused3) &&
      CompareFileTime(&ParentStart, &OwnStart) <= 0) {
    WaitForSingleObject(Process, INFINITE);
  }
  CloseHandle(Process);
}

namespace {

DWORD WINAPI RunWork(void* Work) {
  (*static_cast<const std::function<void()>*>(Work))();
  return 0;
}

}  // namespace

// Threads of the system's own: the compiler's thread library for Windows
// is not there in every MinGW build, and a static program should need none.
void RunOnThreads(unsigned Count, const std::function<void()>& Work,
                  const std::function<void()>& WhileWaiting) {
  std::vector<HANDLE> Threads;
  for (unsigned I = 0; I < Count; ++I) {
    HANDLE Thread =
        CreateThread(nullptr, 0, RunWork, const_cast<std::function<void()>*>(&Work), 0, nullptr);
    // Without a thread of its own the work still gets done, on this one.
    if (Thread == nullptr) {
      if (Threads.empty()) Work();
      break;
    }
    Threads.push_back(Thread);
  }
  for (std::size_t Done = 0; Done < Threads.size();) {
    const std::size_t Batch = std::min<std::size_t>(Threads.size() - Done, MAXIMUM_WAIT_OBJECTS);
    if (WaitForMultipleObjects(static_cast<DWORD>(Batch), Threads.data() + Done, TRUE, 50) ==
        WAIT_TIMEOUT) {
      WhileWaiting();
      continue;
    }
    Done += Batch;
  }
  for (HANDLE Thread : Threads) CloseHandle(Thread);
}
