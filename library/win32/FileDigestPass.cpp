#include "FileDigestPass.h"

#include <memory>
#include <optional>

#include "DigestText.h"
#include "FileOpen.h"
#include "HashTypes.h"
#include "ReadSize.h"

TReadBuffer::TReadBuffer() : fBytes(new uint8_t[kReadSize]) {}

TReadBuffer::~TReadBuffer() { WipeBytes(fBytes.get(), fFilled); }

TPassResult RunFileDigestPass(std::u16string_view FileName, int HashType, TChunkStep* Step,
                              TReadBuffer* Buffer) {
  const THashType* Type = FindHashType(HashType);
  // The open comes first: an existing file is found by one name lookup. Only
  // a failed open asks the existence test whether the name denotes a file at
  // all, which tells a missing file (-3) from one that cannot be opened (-5).
  // A folder never opens this way, so a handle is always a file's.
  const TFileHandle File(OpenForDigest(FileName));
  if (!File.Valid()) {
    return {FileExists(FileName) ? TPassOutcome::CannotOpen : TPassOutcome::Missing, {}};
  }

  // From here on the file is open: the step hears of it before anything can
  // fail, so that its caller knows which failures came after the open.
  if (Step != nullptr) Step->Start(OpenFileSize(File.Get()));

  // Released on every path below, exceptions from the chunk step included;
  // a component released unfinished wipes its own state.
  const std::unique_ptr<THashComponent> Hash = Type->Class->Create();
  Hash->Init();
  std::optional<TReadBuffer> OwnBuffer;
  if (Buffer == nullptr) Buffer = &OwnBuffer.emplace();

  for (;;) {
    DWORD Read = 0;
    // A failed read is not the end of the file: a digest of what was read
    // before it would be reported as the file's own.
    const bool ReadOk = ReadFile(File.Get(), Buffer->Data(), kReadSize, &Read, nullptr) != 0;
    Buffer->Filled(ReadOk ? Read : kReadSize);
    if (!ReadOk) {
      return {TPassOutcome::ReadFailed, {}};
    }
    if (Step != nullptr && !Step->Step(Read, OpenFileSize(File.Get()))) {
      return {TPassOutcome::Cancelled, {}};
    }
    Hash->Update(Buffer->Data(), Read);
    if (Read < kReadSize) break;
  }

  uint8_t Digest[kLargestDigestBytes];
  Hash->Final(Digest);
  return {TPassOutcome::Done,
          RenderDigestText(Digest, static_cast<std::size_t>(Type->DigestBytes))};
}
