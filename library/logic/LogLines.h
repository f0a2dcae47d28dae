#pragma once
// The lines of the verification log, composed in memory. The clock and the
// regional settings are handed in, so that the composition is tested with
// any moment and any locale.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "PathNames.h"  // TFullPathParts

struct TLocalTime {
  uint16_t Year, Month, Day, Hour, Minute, Second, Milliseconds;
};

// The time settings of the user's locale, as the Win32 layer reads them once.
struct TTimeSettings {
  std::u16string Separator = u":";
  bool LeadingZero = true;       // hour in two digits
  bool TwelveHour = false;       // 12, 1, ..., 11 and a designator
  bool DesignatorFirst = false;  // designator before the hour
  std::u16string AM = u"AM";
  std::u16string PM = u"PM";
};

// The time part of a stamp: hour, separator, minutes, separator, seconds,
// with the designator where the locale puts it.
std::u16string ComposeTime(const TLocalTime& Time, const TTimeSettings& Settings);
// "[" date [" " time] "]": the time is left out at exactly 00:00:00.000.
std::u16string ComposeStamp(const TLocalTime& Time, std::u16string_view Date,
                            const TTimeSettings& Settings);
// True when A and B give the same stamp under any settings: the same second
// of the same day, and both or neither at exactly 00:00:00.000.
bool SameStampMoment(const TLocalTime& A, const TLocalTime& B);

// Where the log's lines go as they are added: each line in its pieces,
// which are only valid during the call, to be written one after another
// and followed by CR LF. No surrogate pair spans two pieces (a path or a
// digest text is followed by a text of the log's own, a base folder by the
// join's backslash or ends with its own), so each piece may be encoded on
// its own.
class TLogSink {
 public:
  virtual void AddLine(std::initializer_list<std::u16string_view> Pieces) = 0;

 protected:
  ~TLogSink() = default;
};

// Composes the log's lines; Stamp gives the "[...]" of the moment a line is
// added. Without a Sink the lines are kept here as UTF-16 texts (Lines,
// Text); with one, every line goes to it and none is kept here.
class TLogLines {
 public:
  explicit TLogLines(std::function<std::u16string()> Stamp, TLogSink* Sink = nullptr);
  // Result kResultOk, kResultMismatch, kResultMissing or kResultCannotOpen
  // (any other adds nothing); Calculated is used for the first two only.
  // Counts Ok, Bad and Missing.
  void AddFileLine(int Result, std::u16string_view FullPath, std::u16string_view Expected,
                   std::u16string_view Calculated);
  // The same, with the full path in the parts of EntryFullPathParts, never
  // joined into one text.
  void AddFileLine(int Result, const TFullPathParts& FullPath, std::u16string_view Expected,
                   std::u16string_view Calculated);
  void AddInterruption();
  void AddSummary(int32_t TotalFiles, int32_t FilesProcessed);
  // Every kept line followed by CR LF.
  std::u16string Text() const;
  const std::vector<std::u16string>& Lines() const { return fLines; }

 private:
  void Add(std::initializer_list<std::u16string_view> Pieces);

  std::function<std::u16string()> fStamp;
  TLogSink* fSink;
  std::vector<std::u16string> fLines;
  int32_t fOk = 0, fMissing = 0, fBad = 0;
};
