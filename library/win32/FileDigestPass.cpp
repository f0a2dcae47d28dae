#include "FileDigestPass.h"

#include <memory>
#include <optional>

#include "DeviceNames.h"
#include "DigestText.h"
#include "ExtendedLengthForm.h"
#include "FileOpen.h"
#include "HashTypes.h"
#include "ReadSize.h"

namespace {

uint8_t* AlignedStart(uint8_t* Allocated) {
  const uintptr_t Offset = reinterpret_cast<uintptr_t>(Allocated) % kReadAlignment;
  return Offset == 0 ? Allocated : Allocated + (kReadAlignment - Offset);
}

}  // namespace

TReadBuffer::TReadBuffer()
    : fAllocated(new uint8_t[kReadSize + kReadAlignment - 1]),
      fData(AlignedStart(fAllocated.get())) {}

TReadBuffer::~TReadBuffer() { WipeBytes(fData, fFilled); }

TPassResult RunFileDigestPass(std::u16string_view FileName, int HashType, TChunkStep* Step,
                              TReadBuffer* Buffer) {
  const THashType* Type = FindHashType(HashType);
  // A name that Windows keeps for a device opens the device: a serial
  // port's read waits forever, NUL reads as an empty file. It names no file,
  // so it is missing, and nothing is opened.
  if (EndsInReservedDeviceName(FileName)) return {TPassOutcome::Missing, {}};
  // A name longer than any path names no file either, and is not handed
  // to the system's path conversion (FullExtendedPath.cpp says why).
  if (FileName.size() > kLongestPath) return {TPassOutcome::Missing, {}};
  // The open comes first: an existing file is found by one name lookup. Only
  // a failed open asks the existence test whether the name denotes a file at
  // all, which tells a missing file (-3) from one that cannot be opened (-5).
  // A folder never opens this way, so a handle is always a file's.
  const TFileHandle File(OpenForDigest(FileName));
  if (!File.Valid()) {
    return {FileExists(FileName) ? TPassOutcome::CannotOpen : TPassOutcome::Missing, {}};
  }
  // What opens but is no file on disk (a pipe, a device behind another
  // name) has no content of its own to check, and its reads may never end.
  if (GetFileType(File.Get()) != FILE_TYPE_DISK) return {TPassOutcome::CannotOpen, {}};

  if (Step != nullptr) Step->FileOpened();

  // Released on every path below, exceptions from the chunk step included;
  // a component released unfinished wipes its own state.
  const std::unique_ptr<THashComponent> Hash = Type->Class->Create();
  Hash->Init();
  std::optional<TReadBuffer> OwnBuffer;
  if (Buffer == nullptr) Buffer = &OwnBuffer.emplace();

  // The size is taken when the first read has told what it can: a first
  // read that comes back short has met the end of the file, and its count is
  // the size; only a longer file costs a size query. While the reads come
  // back full the file cannot have changed under Windows (no writer can open
  // it while it is open here), and a query per read would cost a progress
  // report two system calls under Wine. The read that ends the file asks
  // again: a file cut short or lengthened meanwhile by a program outside
  // Windows' sharing rules still ends on its real size.
  uint64_t Size = 0;
  bool Sized = false;
  for (;;) {
    DWORD Read = 0;
    // A failed read is not the end of the file: a digest of what was read
    // before it would be reported as the file's own.
    const bool ReadOk = ReadFile(File.Get(), Buffer->Data(), kReadSize, &Read, nullptr) != FALSE;
    Buffer->Filled(ReadOk ? Read : kReadSize);
    const bool LastRead = !ReadOk || Read < kReadSize;
    if (Step != nullptr && !Sized) {
      Size = ReadOk && LastRead ? Read : OpenFileSize(File.Get());
      Sized = true;
      Step->Start(Size);
    } else if (Step != nullptr && ReadOk && LastRead) {
      Size = OpenFileSize(File.Get());
    }
    if (!ReadOk) return {TPassOutcome::ReadFailed, {}};
    if (Step != nullptr && !Step->Step(Read, Size)) {
      return {TPassOutcome::Cancelled, {}};
    }
    Hash->Update(Buffer->Data(), Read);
    if (LastRead) break;
  }

  uint8_t Digest[kLargestDigestBytes];
  Hash->Final(Digest);
  return {TPassOutcome::Done,
          RenderDigestText(Digest, static_cast<std::size_t>(Type->DigestBytes))};
}
