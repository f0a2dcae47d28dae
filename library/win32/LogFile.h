#pragma once
// The verification log's contact with the system: the time stamp from the
// local clock and the regional settings, and the one write to disk.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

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

// The log's bytes, encoded as its lines are added: a batch keeps no UTF-16
// text of its log, and the saved file is these bytes as they stand. Short
// pieces are gathered and encoded together; a long one (a name of
// megabytes) is encoded from where it lies, in a block of its own.
class TEncodedLog final : public TLogSink {
 public:
  explicit TEncodedLog(TLogEncoding Encoding);
  void AddLine(std::initializer_list<std::u16string_view> Pieces) override;
  // Every line added, encoded, in order; the mark first. Fails through
  // FailBatch (kFailureLogWrite, with the conversion's error) when a text
  // could not be converted: the file cannot hold it.
  const std::vector<std::string>& Blocks();

 private:
  // A piece this long is encoded where it lies; gathered pieces are
  // encoded once they are this long.
  static constexpr std::size_t kOwnBlock = 1u << 16;
  static constexpr std::size_t kGathered = 1u << 18;

  void Encode(std::u16string_view Text);
  void Flush();

  TLogEncoding fEncoding;
  std::vector<std::string> fBlocks;
  std::u16string fPending;
  bool fFailed = false;
  uint32_t fError = 0;
};

// Writes the log to "Hashes.log" in the list's folder, replacing any
// earlier file in one rename: its bytes written to a new temporary file
// beside it and flushed first. A link of that name is replaced, never
// written through. A log that cannot be created, written or put in place
// ends the call through FailBatch, and the earlier log is then as it was.
void SaveLog(TEncodedLog& Log, std::u16string_view ListPath);
// The same for lines kept as UTF-16 texts, in Encoding.
void SaveLog(const TLogLines& Log, std::u16string_view ListPath,
             TLogEncoding Encoding = TLogEncoding::AnsiCodePage);
