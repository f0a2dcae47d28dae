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
  return !Recorder.Answer || Recorder.Answer(Report, Number) ? 1 : 0;
}

// Records, then raises where the recorder says so: by then the recorded
// report's copy is gone, and the caller's own report holds no text yet, so
// the frames that the exception leaves own nothing.
uint8_t RecordOrRaise(TWideRecorder& Recorder, const TWideReport& Report, const void* Name) {
  const uint8_t Answer = Record(Recorder, Report, Name);
  if (Recorder.Raise.At != 0 && Recorder.Reports.size() == Recorder.Raise.At) {
    RaiseCaseException(Recorder.Raise);
  }
  return Answer;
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
  return RecordOrRaise(*static_cast<TWideRecorder*>(Context), Report, Name);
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
  return RecordOrRaise(*static_cast<TWideRecorder*>(Context), Report, Name);
}

// The export from the harness's table; a missing one fails the test here
// and then at its call.
template <typename TFn>
TFn Export(TFn Function, const char* Name) {
  EXPECT_NE(Function, nullptr) << Name << " is not exported";
  return Function;
}

}  // namespace

void* TWideRecorder::CheckCode() const { return reinterpret_cast<void*>(&OnCheck); }
void* TWideRecorder::ListCode() const { return reinterpret_cast<void*>(&OnList); }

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
