#include "BatchHost.h"

#include <gtest/gtest.h>

TBatchRun RunBatch(const std::string& List, const std::string& Base, uint32_t WriteLog,
                   TListAnswer Answer) {
  TBatchRun Run{};
  const void* Code = reinterpret_cast<const void*>(QuorvikExports().CheckHashesFromFile);
  if (Code == nullptr) {
    ADD_FAILURE() << "CheckHashesFromFile is not exported";
    return Run;
  }
  TListRecorder Recorder;
  if (Answer) {
    Recorder.Answer = [&](const TListReport& Report) {
      return Answer(Report, Recorder.Reports.size());
    };
  }
  TStackArgs Args;
  Args.Ptr(List.c_str()).Ptr(Base.c_str()).Ptr(Recorder.Code()).Ptr(Recorder.Context());
  Args.Int(static_cast<int32_t>(WriteLog));
  Run.State = CallChecked(Code, Args, kHostControlWord);
  ExpectCleanCall(Run.State, 20);
  for (const TListReport& Report : Recorder.Reports) {
    EXPECT_TRUE(SameControlWord(Report.ControlWord, kHostControlWord))
        << Report.Name << ": x87 control word " << std::hex << Report.ControlWord;
    EXPECT_EQ(Report.SizePadding[0] | Report.SizePadding[1], 0) << Report.Name;
  }
  Run.Reports = std::move(Recorder.Reports);
  return Run;
}

TFolder::TFolder(const std::string& Name) : fPath(ScratchFolder(Name)) {}

std::string TFolder::At(std::string_view Relative) const {
  return fPath + "\\" + std::string(Relative);
}

std::string TFolder::Put(std::string_view Relative, std::string_view Bytes) const {
  for (std::size_t Slash = Relative.find('\\'); Slash != std::string_view::npos;
       Slash = Relative.find('\\', Slash + 1)) {
    CreateDirectoryW(Wide(At(Relative.substr(0, Slash))).c_str(), nullptr);
  }
  const std::string Path = At(Relative);
  WriteFileText(Path, Bytes);
  return Path;
}

std::string TFolder::Read(std::string_view Relative) const { return ReadFileText(At(Relative)); }

bool TFolder::Exists(std::string_view Relative) const {
  return GetFileAttributesW(Wide(At(Relative)).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> LogLines(const std::string& Bytes) {
  std::vector<std::string> Lines;
  std::size_t Start = 0;
  for (std::size_t End; (End = Bytes.find("\r\n", Start)) != std::string::npos; Start = End + 2) {
    Lines.push_back(Bytes.substr(Start, End - Start));
  }
  if (Start != Bytes.size()) {
    ADD_FAILURE() << "log text after the last CR LF: " << Bytes.substr(Start);
  }
  return Lines;
}

std::string WithoutStamp(const std::string& Line) {
  const std::size_t Close = Line.find(']');
  if (Line.empty() || Line[0] != '[' || Close == std::string::npos) {
    ADD_FAILURE() << "no time stamp in: " << Line;
    return Line;
  }
  return Line.substr(Close + 1);
}

std::string StampOf(const std::string& Line) {
  const std::size_t Close = Line.find(']');
  return Close == std::string::npos ? std::string() : Line.substr(0, Close + 1);
}

std::string Expand(std::string Text, const std::string& Base) {
  for (std::size_t At; (At = Text.find("{base}")) != std::string::npos;) {
    Text.replace(At, 6, Base);
  }
  return Text;
}
