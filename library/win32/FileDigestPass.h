#pragma once
// The file digest pass shared by the three exports: open (read access, read
// sharing only), the existence test only when that fails (-3 or -5), one
// component, reads of 131072 bytes with one Update each, Final, the digest
// text; everything released on every path, also when an exception leaves
// the chunk step.
#include <cstdint>
#include <string>
#include <string_view>

#include "ResultCodes.h"

// The caller's work after each read. Start runs once, after the open and
// before the first read, with the size of the open file; Step runs after
// every read, before its bytes are absorbed, with the count just read and the
// size queried again at that moment. Step answers go on (true) or stop.
class TChunkStep {
 public:
  virtual void Start(uint64_t FileSize) = 0;
  virtual bool Step(uint32_t BytesRead, uint64_t FileSize) = 0;

 protected:
  ~TChunkStep() = default;
};

// DigestText is set when the pass is Done; ResultCodeOf(Outcome) is the
// result code every export gives for the outcome.
struct TPassResult {
  TPassOutcome Outcome;
  std::u16string DigestText;
};

// HashType must already be known to be 1, 2, 4 or 8. Step may be nullptr.
TPassResult RunFileDigestPass(std::u16string_view FileName, int HashType, TChunkStep* Step);

// The existence test alone (true: the name denotes an existing file).
bool FileExists(std::u16string_view FileName);
