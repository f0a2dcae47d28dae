#include "WideHost.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Utf8.h"

namespace {

long double FromSlot(const TExtendedArg& Slot) {
  long double Value = 0;
  std::memcpy(&Value, Slot.Bytes, 10);
  return Value;
}

// What the host's run-time finds in front of a String: code page, element
// size, reference count, length.
TWideText ReadName(const void* Name, bool Ansi, bool& IsHostString) {
  IsHostString = false;
  if (Name == nullptr) return u"(null)";
  if (Ansi) {
    const char* Text = static_cast<const char*>(Name);
    return TWideText(Text, Text + std::strlen(Text));
  }
  const char16_t* Text = static_cast<const char16_t*>(Name);
  const uint8_t* Header = reinterpret_cast<const uint8_t*>(Text) - 12;
  uint16_t CodePage, ElementSize;
  int32_t ReferenceCount, Length;
  std::memcpy(&CodePage, Header, 2);
  std::memcpy(&ElementSize, Header + 2, 2);
  std::memcpy(&ReferenceCount, Header + 4, 4);
  std::memcpy(&Length, Header + 8, 4);
  const TWideText Read(Text);
  IsHostString = CodePage == 1200 && ElementSize == 2 && ReferenceCount == -1 &&
                 Length == static_cast<int32_t>(Read.size());
  return Read;
}

uint8_t Record(TWideRecorder& Recorder, TWideReport Report, const void* Name) {
  Report.Name = ReadName(Name, Recorder.AnsiNames, Report.NameIsHostString);
  Recorder.Reports.push_back(Report);
  const std::size_t Number = Recorder.Reports.size();
  if (Recorder.During) Recorder.During(Report, Number);
  return !Recorder.Answer || Recorder.Answer(Report, Number) ? 1 : 0;
}

// The host's register convention: context in EAX, Name in EDX, the third
// argument in ECX, the rest on the stack in list order (so the last nearest
// the return address), popped by the callee.
__attribute__((regparm(3), stdcall)) uint8_t OnCheck(void* Context, const void* Name,
                                                     int32_t Overall, int32_t FileProgress,
                                                     TExtendedArg FileSize) {
  TWideReport Report;
  Report.A = Overall;
  Report.B = FileProgress;
  Report.FileSize = FromSlot(FileSize);
  return Record(*static_cast<TWideRecorder*>(Context), Report, Name);
}

__attribute__((regparm(3), stdcall)) uint8_t OnList(void* Context, const void* Name,
                                                    int32_t FileProgress, int32_t Status,
                                                    int32_t FilesDone, int32_t TotalFiles,
                                                    TExtendedArg FileSize) {
  TWideReport Report;
  Report.A = FileProgress;
  Report.B = TotalFiles;
  Report.FilesDone = FilesDone;
  Report.Status = Status;
  Report.FileSize = FromSlot(FileSize);
  return Record(*static_cast<TWideRecorder*>(Context), Report, Name);
}

// The export from the harness's table; a missing one fails the test here
// and then at its call.
template <typename TFn>
TFn Export(TFn Function, const char* Name) {
  EXPECT_NE(Function, nullptr) << Name << " is not exported";
  return Function;
}

TWideText Extended(const TWideText& Path) {
  return Path.rfind(u"\\\\?\\", 0) == 0 ? Path : u"\\\\?\\" + Path;
}

}  // namespace

void* TWideRecorder::CheckCode() const { return reinterpret_cast<void*>(&OnCheck); }
void* TWideRecorder::ListCode() const { return reinterpret_cast<void*>(&OnList); }

std::wstring AsWide(const TWideText& Text) { return std::wstring(Text.begin(), Text.end()); }
TWideText FromUtf8(std::string_view Utf8) { return DecodeStrictUtf8(Utf8); }
std::string ToUtf8(const TWideText& Text) { return EncodeUtf8(Text); }

TWideText WideScratchFolder(const std::string& Name) {
  const std::string Folder = ScratchFolder(Name);
  return TWideText(Folder.begin(), Folder.end());
}

void MakeFolders(const TWideText& Path) {
  for (std::size_t At = Path.find(u'\\', 3); At != TWideText::npos; At = Path.find(u'\\', At + 1)) {
    CreateDirectoryW(AsWide(Extended(Path.substr(0, At))).c_str(), nullptr);
  }
  CreateDirectoryW(AsWide(Extended(Path)).c_str(), nullptr);
}

void PutFile(const TWideText& Path, std::string_view Bytes) {
  MakeFolders(Path.substr(0, Path.rfind(u'\\')));
  HANDLE File = CreateFileW(AsWide(Extended(Path)).c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(File, INVALID_HANDLE_VALUE) << ToUtf8(Path);
  DWORD Written = 0;
  const bool Wrote =
      Bytes.empty() || WriteFile(File, Bytes.data(), DWORD(Bytes.size()), &Written, nullptr);
  CloseHandle(File);
  ASSERT_TRUE(Wrote && Written == Bytes.size()) << ToUtf8(Path);
}

std::string GetFile(const TWideText& Path) {
  HANDLE File = CreateFileW(AsWide(Extended(Path)).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (File == INVALID_HANDLE_VALUE) return "(missing)";
  std::string Bytes;
  char Buffer[65536];
  DWORD Read = 0;
  while (ReadFile(File, Buffer, sizeof Buffer, &Read, nullptr) && Read > 0) {
    Bytes.append(Buffer, Read);
  }
  CloseHandle(File);
  return Bytes;
}

bool FileThere(const TWideText& Path) {
  return GetFileAttributesW(AsWide(Extended(Path)).c_str()) != INVALID_FILE_ATTRIBUTES;
}

int32_t GetFileHashW(const TWideText& FileName, const char** Hash, int32_t HashType,
                     TWideRecorder* Recorder) {
  return Export(QuorvikExports().GetFileHashW, "GetFileHashW")(
      FileName.c_str(), Hash, HashType, {Recorder ? Recorder->CheckCode() : nullptr, Recorder});
}

int32_t CheckFileHashW(const TWideText& FileName, const TWideText& Expected, long double Weight,
                       TWideRecorder& Recorder, int32_t HashType) {
  return Export(QuorvikExports().CheckFileHashW, "CheckFileHashW")(
      FileName.c_str(), Expected.c_str(), ExtendedArg(Weight), {Recorder.CheckCode(), &Recorder},
      HashType);
}

int32_t CheckHashesFromFileW(const TWideText& List, const TWideText& Base, TWideRecorder& Recorder,
                             bool WriteLog) {
  return Export(QuorvikExports().CheckHashesFromFileW, "CheckHashesFromFileW")(
      List.c_str(), Base.c_str(), {Recorder.ListCode(), &Recorder}, WriteLog ? 1 : 0);
}

void CheckHashesFromFileA(const std::string& List, const std::string& Base, TWideRecorder& Recorder,
                          bool WriteLog) {
  Recorder.AnsiNames = true;
  Export(QuorvikExports().CheckHashesFromFile, "CheckHashesFromFile")(
      List.c_str(), Base.c_str(), {Recorder.ListCode(), &Recorder}, WriteLog ? 1 : 0);
}

int32_t CheckFileHashA(const std::string& FileName, const std::string& Expected, long double Weight,
                       TWideRecorder& Recorder, int32_t HashType) {
  Recorder.AnsiNames = true;
  return Export(QuorvikExports().CheckFileHash, "CheckFileHash")(
      FileName.c_str(), Expected.c_str(), ExtendedArg(Weight), {Recorder.CheckCode(), &Recorder},
      HashType);
}

std::vector<std::string> WideLogLines(const TWideText& LogPath) {
  std::string Bytes = GetFile(LogPath);
  std::vector<std::string> Lines;
  if (Bytes.compare(0, 3, "\xEF\xBB\xBF") != 0) {
    ADD_FAILURE() << "the log has no UTF-8 mark: " << Bytes.substr(0, 40);
    return Lines;
  }
  Bytes.erase(0, 3);
  std::size_t At = 0;
  while (At < Bytes.size()) {
    const std::size_t End = Bytes.find("\r\n", At);
    if (End == std::string::npos) {
      ADD_FAILURE() << "text after the last CR LF: " << Bytes.substr(At);
      break;
    }
    const std::string Line = Bytes.substr(At, End - At);
    const std::size_t Stamp = Line.find("]:");
    EXPECT_TRUE(Line[0] == '[' && Stamp != std::string::npos) << Line;
    Lines.push_back(Stamp == std::string::npos ? Line : Line.substr(Stamp + 1));
    At = End + 2;
  }
  return Lines;
}
