#pragma once
// The numbers that setup scripts compare against: the exports' result codes,
// which are also the Status of a list progress outcome report, and the Status
// of a report made while a file is being checked. The script include file
// gives them the same names with the prefixes qr and qs.
#include <cstdint>

inline constexpr int32_t kResultOk = 0;            // digest computed, or equal to the expected text
inline constexpr int32_t kResultCancelled = -1;    // the callback answered stop
inline constexpr int32_t kResultMismatch = -2;     // the digest text differs from the expected one
inline constexpr int32_t kResultMissing = -3;      // the name denotes no existing file
inline constexpr int32_t kResultBadHashType = -4;  // the hash type code is not 1, 2, 4 or 8
inline constexpr int32_t kResultCannotOpen = -5;   // the file exists but cannot be opened or read

// CheckHashesFromFileW's result besides the count of listed files that are
// not intact (0 or more): a stop, or why nothing or not everything was done.
inline constexpr int32_t kBatchStopped = kResultCancelled;  // the callback answered stop
inline constexpr int32_t kBatchListUnreadable = -5;         // cannot be opened or read, or damaged
inline constexpr int32_t kBatchNoEntries = -6;              // comments only, or no list type
inline constexpr int32_t kBatchLogNotWritten = -7;  // every report made, the earlier log kept
// CheckHashesFromFileExW only: Threads is negative; nothing was read.
inline constexpr int32_t kBatchBadThreads = -8;

// Every list progress report made while a file is being checked, the
// missing-file report included.
inline constexpr int32_t kStatusChecking = 1;

// How one file digest pass ended.
enum class TPassOutcome {
  Done,        // read to its end; the digest text is made
  Cancelled,   // the chunk step answered stop
  Missing,     // the existence test failed; nothing was opened
  CannotOpen,  // the open failed
  ReadFailed,  // a read failed after the open; no digest finished
};

// The result code of a pass's outcome, the same for every export. Done is
// kResultOk: an export that compares digests decides between it and
// kResultMismatch itself.
constexpr int32_t ResultCodeOf(TPassOutcome Outcome) {
  switch (Outcome) {
    case TPassOutcome::Done:
      return kResultOk;
    case TPassOutcome::Cancelled:
      return kResultCancelled;
    case TPassOutcome::Missing:
      return kResultMissing;
    case TPassOutcome::CannotOpen:
    case TPassOutcome::ReadFailed:
      break;
  }
  return kResultCannotOpen;
}
