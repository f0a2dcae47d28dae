/*
 * Composes the lines of a check's log and counts the results on the way. File, interruption and
 * summary lines start with a stamp from the clock function and go through Add, which passes their
 * pieces to the sink if there is one and otherwise joins and keeps them for Text. AddFileLine
 * raises the counters that AddSummary prints, so the summary has to come after the file lines. The
 * time functions work without a log object, from the time and settings they are given.
 */
#include "LogLines.h"

#include <utility>

#include "ResultCodes.h"

namespace {

void AppendTwoDigits(std::u16string& Text, unsigned Value) {
  Text.push_back(char16_t(u'0' + Value / 10 % 10));
  Text.push_back(char16_t(u'0' + Value % 10));
}

void AppendDecimal(std::u16string& Text, int64_t Value) {
  if (Value < 0) {
    Text.push_back(u'-');
    Value = -Value;
  }
  // A non-negative int64_t has at most 19 digits. They are stored lowest first and written back in
  // reverse: 105 is held as 5, 0, 1. The loop runs once even for zero, which gives "0".
  char16_t Digits[20];
  std::size_t Count = 0;
  do {
    Digits[Count++] = char16_t(u'0' + Value % 10);
    Value /= 10;
  } while (Value != 0);
  while (Count > 0) {
    Text.push_back(Digits[--Count]);
  }
}

// An empty clock gives an empty stamp rather than the exception that
// calling an empty std::function throws.
std::u16string StampNow(const std::function<std::u16string()>& Stamp) {
  return Stamp ? Stamp() : std::u16string();
}

}  // namespace

std::u16string ComposeTime(const TLocalTime& Time, const TTimeSettings& Settings) {
  unsigned Hour = Time.Hour;
  if (Settings.TwelveHour) {
    // 13 becomes 1, while 0 and 12 both become 0 and are then shown as 12.
    Hour %= 12;
    if (Hour == 0) {
      Hour = 12;
    }
  }
  std::u16string Clock;
  if (Settings.LeadingZero || Hour >= 10) {
    AppendTwoDigits(Clock, Hour);
  } else {
    Clock.push_back(char16_t(u'0' + Hour));
  }
  Clock.append(Settings.Separator);
  AppendTwoDigits(Clock, Time.Minute);
  Clock.append(Settings.Separator);
  AppendTwoDigits(Clock, Time.Second);
  if (!Settings.TwelveHour) {
    return Clock;
  }
  // Uses Time.Hour, since the reduced Hour no longer tells morning from afternoon.
  const std::u16string& Designator = Time.Hour < 12 ? Settings.AM : Settings.PM;
  if (Settings.DesignatorFirst) {
    return Designator + u" " + Clock;
  }
  return Clock + u" " + Designator;
}

std::u16string ComposeStamp(const TLocalTime& Time, std::u16string_view Date,
                            const TTimeSettings& Settings) {
  std::u16string Stamp(u"[");
  Stamp.append(Date);
  // Midnight to the millisecond is a date without a time of day.
  if (Time.Hour != 0 || Time.Minute != 0 || Time.Second != 0 || Time.Milliseconds != 0) {
    Stamp.push_back(u' ');
    Stamp.append(ComposeTime(Time, Settings));
  }
  Stamp.push_back(u']');
  return Stamp;
}

// Milliseconds count only where they decide whether a stamp shows a time of day: 10:00:00.100 and
// 10:00:00.900 are the same moment, but 00:00:00.000 and 00:00:00.500 are not.
bool SameStampMoment(const TLocalTime& A, const TLocalTime& B) {
  const auto Midnight = [](const TLocalTime& T) {
    return T.Hour == 0 && T.Minute == 0 && T.Second == 0 && T.Milliseconds == 0;
  };
  return A.Year == B.Year && A.Month == B.Month && A.Day == B.Day && A.Hour == B.Hour &&
         A.Minute == B.Minute && A.Second == B.Second && Midnight(A) == Midnight(B);
}

TLogLines::TLogLines(std::function<std::u16string()> Stamp, TLogSink* Sink)
    : fStamp(std::move(Stamp)), fSink(Sink) {}

void TLogLines::Add(std::initializer_list<std::u16string_view> Pieces) {
  // With a sink no line is kept here, so Text stays empty. The pieces are views, some of them of
  // strings local to the calling method, so they must not be used after AddLine returns.
  if (fSink != nullptr) {
    fSink->AddLine(Pieces);
    return;
  }
  std::size_t Size = 0;
  for (const std::u16string_view Piece : Pieces) Size += Piece.size();
  std::u16string Line;
  Line.reserve(Size);
  for (const std::u16string_view Piece : Pieces) Line.append(Piece);
  fLines.push_back(std::move(Line));
}

void TLogLines::AddFileLine(int Result, std::u16string_view FullPath, std::u16string_view Expected,
                            std::u16string_view Calculated) {
  // The whole path becomes the first part and the other two stay empty, so both overloads write
  // the same line for the same path.
  AddFileLine(Result, TFullPathParts{FullPath, {}, {}}, Expected, Calculated);
}

void TLogLines::AddFileLine(int Result, const TFullPathParts& FullPath,
                            std::u16string_view Expected, std::u16string_view Calculated) {
  std::u16string_view Status;
  switch (Result) {
    case kResultOk:
      Status = u"Hash OK";
      ++fOk;
      break;
    case kResultMismatch:
      Status = u"Bad File Hash";
      ++fBad;
      break;
    case kResultMissing:
      Status = u"File Not Found";
      ++fMissing;
      break;
    case kResultCannotOpen:
      // Raises no counter, so Ok, Missing and Bad can add up to less than the number of file
      // lines.
      Status = u"Error General";
      break;
    default:
      return;  // a stopped entry has the interruption line instead
  }
  const std::u16string Stamp = StampNow(fStamp);
  // No digest was made for a file that was not found or not opened.
  const std::u16string_view Digest =
      Result == kResultOk || Result == kResultMismatch ? Calculated : std::u16string_view(u"Null");
  Add({Stamp, u":  [", FullPath.Base, FullPath.Separator, FullPath.FilePath,
       u"]  Expected Hash:  [", Expected, u"]  Calculated Hash:  [", Digest, u"]  Status:  [",
       Status, u"]"});
}

void TLogLines::AddInterruption() {
  const std::u16string Stamp = StampNow(fStamp);
  Add({Stamp, u":  Check of files has been interrupted!"});
}

void TLogLines::AddSummary(int32_t TotalFiles, int32_t FilesProcessed) {
  std::u16string Line = StampNow(fStamp);
  Line.append(u":  Total Files:  ");
  AppendDecimal(Line, TotalFiles);
  Line.append(u"  Files Processed:  ");
  AppendDecimal(Line, FilesProcessed);
  Line.append(u"  Ok:  ");
  AppendDecimal(Line, fOk);
  Line.append(u"  Missing:  ");
  AppendDecimal(Line, fMissing);
  Line.append(u"  Bad:  ");
  AppendDecimal(Line, fBad);
  Add({Line});
}

std::u16string TLogLines::Text() const {
  std::size_t Size = 0;
  for (const std::u16string& Line : fLines) {
    // Two more for the CR LF that ends every line, the last one included.
    Size += Line.size() + 2;
  }
  std::u16string Result;
  Result.reserve(Size);
  for (const std::u16string& Line : fLines) {
    Result.append(Line);
    Result.append(u"\r\n");
  }
  return Result;
}
