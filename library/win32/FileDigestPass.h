#pragma once
// The file digest pass shared by the three exports: open (read access, read
// sharing only), the existence test only when that fails (-3 or -5), one
// component, reads of 131072 bytes with one Update each, Final, the digest
// text; everything released on every path, also when an exception leaves
// the chunk step.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ResultCodes.h"

// The caller's work after each read. FileOpened runs once the file is open,
// before anything else can fail, so that the caller knows which failures
// came after the open. Start runs once, after the first read and before the
// first Step (or before the pass ends when that read fails), with the size of
// the open file; Step runs after every read, before its bytes are absorbed,
// with the count just read and the file's size. Step answers go on (true) or
// stop.
class TChunkStep {
 public:
  virtual void FileOpened() {}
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

// The pass's working buffer of kReadSize bytes. It holds the files' bytes,
// so it is wiped when it is released, on every path, as far as any read
// filled it (the rule for message bytes beside WipeBytes); a failed read may
// have left bytes anywhere in it. A batch keeps one for all its files: a
// buffer of this size allocated and released for every file makes the heap
// give its pages back to the system and take them again each time (two
// system calls and a page fault per 4 KiB touched, under Wine). Data()
// starts on a kReadAlignment boundary (ReadSize.h).
class TReadBuffer {
 public:
  TReadBuffer();
  ~TReadBuffer();
  TReadBuffer(const TReadBuffer&) = delete;
  TReadBuffer& operator=(const TReadBuffer&) = delete;
  uint8_t* Data() const { return fData; }
  void Filled(std::size_t Count) { fFilled = Count > fFilled ? Count : fFilled; }

 private:
  std::unique_ptr<uint8_t[]> fAllocated;
  uint8_t* fData;
  std::size_t fFilled = 0;
};

// HashType must already be known to be 1, 2, 4 or 8. Step may be nullptr.
// Without a Buffer the pass allocates its own once the file is open.
TPassResult RunFileDigestPass(std::u16string_view FileName, int HashType, TChunkStep* Step,
                              TReadBuffer* Buffer = nullptr);

// The existence test alone (true: the name denotes an existing file).
bool FileExists(std::u16string_view FileName);
