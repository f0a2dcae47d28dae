#pragma once
// The two kinds of callback that the exports take, described once for the
// recorders of both drivers: the arguments after the context, in the order
// the script's declaration lists them (inno/Quorvik.iss):
//   TCheckProgress(Name, OverallProgress: Integer; FileSize: Extended;
//                  FileProgress: Integer): Boolean
//   TListProgress(Name, FileProgress: Integer; FileSize: Extended;
//                 TotalFiles, FilesDone, Status: Integer): Boolean
// Each recorder places the arguments by its own host's convention (the
// 32-bit host's registers and stack, the x64 one's) and reads them by this
// list, so that one recorder serves both kinds.
#include <cstddef>
#include <span>

enum class TCallbackShape {
  None,  // the export takes no callback
  Check,
  List,
};

// How the callback's Name arrives: 8-bit text (PAnsiChar), or the host's
// String (the wide exports).
enum class TNameForm { Ansi, HostString };

enum class TReportField {
  Name,             // a pointer
  OverallProgress,  // the rest Integer but FileSize, an Extended
  FileSize,
  FileProgress,
  TotalFiles,
  FilesDone,
  Status,
};

inline constexpr TReportField kCheckFields[] = {TReportField::Name, TReportField::OverallProgress,
                                                TReportField::FileSize, TReportField::FileProgress};
inline constexpr TReportField kListFields[] = {TReportField::Name,      TReportField::FileProgress,
                                               TReportField::FileSize,  TReportField::TotalFiles,
                                               TReportField::FilesDone, TReportField::Status};

inline std::span<const TReportField> CallbackFields(TCallbackShape Shape) {
  if (Shape == TCallbackShape::List) return kListFields;
  if (Shape == TCallbackShape::Check) return kCheckFields;
  return {};
}

// The reports of the recorders and of the tables name their figures alike:
// an Integer argument put in its field (Name and FileSize are the
// recorder's own to read).
template <class TReport>
void SetIntegerField(TReport& Report, TReportField Field, int32_t Value) {
  switch (Field) {
    case TReportField::OverallProgress:
      Report.OverallProgress = Value;
      break;
    case TReportField::FileProgress:
      Report.FileProgress = Value;
      break;
    case TReportField::TotalFiles:
      Report.TotalFiles = Value;
      break;
    case TReportField::FilesDone:
      Report.FilesDone = Value;
      break;
    case TReportField::Status:
      Report.Status = Value;
      break;
    case TReportField::Name:
    case TReportField::FileSize:
      break;
  }
}

// Every figure of one report copied into another kind of report.
template <class TTo, class TFrom>
void CopyFigures(const TFrom& From, TTo& To) {
  To.OverallProgress = From.OverallProgress;
  To.FileSize = From.FileSize;
  To.FileProgress = From.FileProgress;
  To.TotalFiles = From.TotalFiles;
  To.FilesDone = From.FilesDone;
  To.Status = From.Status;
}
