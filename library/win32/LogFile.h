#pragma once
// The verification log's contact with the system: the time stamp from the
// local clock and the regional settings, and the one write to disk.
#include <string>
#include <string_view>

#include "LogLines.h"

// "[date time]" for the present moment, in the user's regional settings.
std::u16string LocalStamp();

// LocalStamp for the many lines of one batch: the clock is read for every
// line, the text made again only when the stamp changes (once a second), so
// that a line costs no date formatting of the system's.
class TLocalStamps {
 public:
  std::u16string operator()();

 private:
  bool fMade = false;
  TLocalTime fMoment{};
  std::u16string fStamp;
};

enum class TLogEncoding {
  AnsiCodePage,  // CheckHashesFromFile: a UTF-8 mark only when that code page is 65001
  Utf8WithMark,  // CheckHashesFromFileW: every character kept, whatever the code page
};

// Writes the lines to "Hashes.log" in the list's folder, replacing any
// earlier file in one rename: the text in Encoding, written to a new
// temporary file beside it and flushed first. A link of that name is
// replaced, never written through. A log that cannot be created, written or
// put in place ends the call through FailBatch, and the earlier log is then
// as it was.
void SaveLog(const TLogLines& Log, std::u16string_view ListPath,
             TLogEncoding Encoding = TLogEncoding::AnsiCodePage);
