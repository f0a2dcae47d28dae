#include "ReadAhead.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "HashTypes.h"
#include "PathNames.h"
#include "ReadSize.h"
#include "WorkerCount.h"

namespace {

// The block functions of a hash type choose their path on their first
// block and keep it in a pointer: chosen here, on the caller's thread,
// before any worker hashes, no two threads ever write the pointers.
void ChooseBlockPaths(int HashType) {
  const THashType* Type = FindHashType(HashType);
  if (Type == nullptr) return;
  const std::unique_ptr<THashComponent> Hash = Type->Class->Create();
  const uint8_t Blocks[256] = {};
  Hash->Init();
  Hash->Update(Blocks, sizeof Blocks);
  uint8_t Digest[kLargestDigestBytes];
  Hash->Final(Digest);
}

// A worker's stack holds the digest pass and its component; the read buffer
// is on the heap. Only reserved: what a worker never touches is never
// committed.
constexpr SIZE_T kWorkerStackReserve = 256 * 1024;

// How long a thread that waits for news polls for it before it blocks on a
// kernel object. Under Wine every wait on a kernel object and every wake
// is a call to the Wine server, the one process that also opens and closes
// every file: a caller that blocks once per small file adds two such calls
// to the three that the file costs (10,000 files of 1 to 8 KiB: slower
// with workers than without). So the waiter polls, for about the time a
// small file or one read takes, yielding its processor between polls to
// whatever is ready to run (on a busy machine the Wine server among them);
// a worker, which only waits when it is a window ahead, for less.
constexpr int64_t kCallerPollMicros = 300;
constexpr int64_t kWorkerPollMicros = 50;
}  // namespace

uint32_t LogicalProcessors() {
  DWORD_PTR Process = 0, System = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &Process, &System) && Process != 0) {
    uint32_t Count = 0;
    for (; Process != 0; Process &= Process - 1) ++Count;
    return Count;
  }
  SYSTEM_INFO Info;
  GetSystemInfo(&Info);
  return Info.dwNumberOfProcessors;
}

HANDLE StartWorkerThread(LPTHREAD_START_ROUTINE Routine, void* Arg) {
  return CreateThread(nullptr, kWorkerStackReserve, Routine, Arg, STACK_SIZE_PARAM_IS_A_RESERVATION,
                      nullptr);
}

// A worker's chunk step: records each event of the pass in the slot of its
// entry, and answers stop once the batch has stopped.
class TReadAhead::TRecordingStep final : public TChunkStep {
 public:
  TRecordingStep(TReadAhead& Pool, int32_t Index) : fPool(Pool), fIndex(Index) {}

  void FileOpened() override {
    TLockHold Hold(fPool.fLock);
    TSlot& Slot = fPool.SlotOf(fIndex);
    Slot.Opened = true;
    fPool.Changed(fIndex);
  }
  void Start(uint64_t FileSize) override {
    TLockHold Hold(fPool.fLock);
    TSlot& Slot = fPool.SlotOf(fIndex);
    Slot.Started = true;
    Slot.StartSize = FileSize;
    fPool.Changed(fIndex);
    if (FileSize > kReadSize) fPool.fSeveralReads.store(true, std::memory_order_relaxed);
  }
  bool Step(uint32_t BytesRead, uint64_t FileSize) override {
    if (fPool.fStop.load(std::memory_order_relaxed)) return false;
    TLockHold Hold(fPool.fLock);
    TSlot& Slot = fPool.SlotOf(fIndex);
    if (!Slot.Runs.empty() && Slot.Runs.back().BytesRead == BytesRead &&
        Slot.Runs.back().FileSize == FileSize) {
      ++Slot.Runs.back().Count;
    } else {
      Slot.Runs.push_back({BytesRead, FileSize, 1});
    }
    ++Slot.Steps;
    fPool.Changed(fIndex);
    return true;
  }

 private:
  TReadAhead& fPool;
  int32_t fIndex;
};

TReadAhead::TReadAhead(const std::vector<TFileRec>& Entries, std::u16string_view BaseFolder,
                       int HashType, TOpenPathOf OpenPathOf, int32_t Workers,
                       TThreadStarter Starter, int32_t First)
    : fEntries(Entries),
      fBaseFolder(BaseFolder),
      fHashType(HashType),
      fOpenPathOf(OpenPathOf),
      fTotal(static_cast<int32_t>(Entries.size())),
      fStarter(Starter),
      fWanted(std::max(Workers, 0)),
      fSlots(static_cast<std::size_t>(WindowFor(std::max(Workers, 1)))) {
  if (!fWorkerWake.Valid() || !fCallerWake.Valid()) {
    fWanted = 0;
    return;
  }
  ChooseBlockPaths(HashType);
  // Room for every worker now: a worker started later never allocates.
  fThreads.reserve(static_cast<std::size_t>(fWanted));
  StartWorkers(std::min(fWanted, std::max(First, 0)));
}

void TReadAhead::StartWorkers(int32_t Wanted) {
  while (Workers() < Wanted) {
    {
      TLockHold Hold(fLock);
      ++fLive;
    }
    const HANDLE Thread = fStarter(WorkerMain, this);
    if (Thread == nullptr) {
      // Fewer workers, down to none: the batch goes on with those it has.
      TLockHold Hold(fLock);
      --fLive;
      fWanted = Workers();
      return;
    }
    fThreads.push_back(Thread);
  }
}

TReadAhead::~TReadAhead() {
  Stop();
  for (const HANDLE Thread : fThreads) {
    WaitForSingleObject(Thread, INFINITE);
    CloseHandle(Thread);
  }
}

void TReadAhead::Stop() {
  TLockHold Hold(fLock);
  fStop.store(true, std::memory_order_relaxed);
  fCallerNews.fetch_add(1, std::memory_order_release);
  fWindowNews.fetch_add(1, std::memory_order_release);
  fWorkerWake.Wake(fWorkersWaiting);
  fWorkersWaiting = 0;
}

DWORD WINAPI TReadAhead::WorkerMain(void* Arg) {
  static_cast<TReadAhead*>(Arg)->Work();
  return 0;
}

void TReadAhead::Work() noexcept {
  try {
    TReadBuffer Buffer;
    for (int32_t Index; (Index = Claim()) >= 0;) Run(Index, Buffer);
  } catch (...) {
    // Only the buffer can fail here (each pass keeps its own failure): this
    // worker ends, the others and, at last, the caller take its files.
  }
  TLockHold Hold(fLock);
  --fLive;
  Changed(-1);
}

int32_t TReadAhead::Claim() {
  TLockHold Hold(fLock);
  int64_t Budget = kWorkerPollMicros;
  for (;;) {
    // An entry that is not recognised is reported missing unlooked at: no
    // worker takes it.
    while (fNext < fTotal && !fEntries[static_cast<std::size_t>(fNext)].Recognised) ++fNext;
    if (fStop.load(std::memory_order_relaxed) || fNext >= fTotal) return -1;
    if (fNext < fHead + static_cast<int32_t>(fSlots.size())) {
      const int32_t Index = fNext++;
      TSlot& Slot = SlotOf(Index);
      Slot.Index = Index;
      Slot.Opened = Slot.Started = Slot.Done = false;
      Slot.StartSize = Slot.Steps = 0;
      Slot.Runs.clear();
      Slot.Result = {TPassOutcome::Missing, {}};
      Slot.Failure = nullptr;
      return Index;
    }
    if (Budget > 0) {
      Budget = PollFor(fWindowNews, Budget);
      continue;
    }
    ++fWorkersWaiting;
    fLock.Leave();
    fWorkerWake.Wait();
    fLock.Enter();
  }
}

void TReadAhead::Run(int32_t Index, TReadBuffer& Buffer) {
  const TFileRec& Entry = fEntries[static_cast<std::size_t>(Index)];
  TPassResult Result{TPassOutcome::Missing, {}};
  std::exception_ptr Failure;
  try {
    // What the batch does not look for, no worker opens; the caller does not
    // wait for it either, and its slot may be claimed again before this
    // worker is back (below).
    if (const std::optional<std::u16string> FullPath = PathToLookFor(Entry, fBaseFolder)) {
      TRecordingStep Step(*this, Index);
      Result = RunFileDigestPass(fOpenPathOf(*FullPath), fHashType, &Step, &Buffer);
    }
  } catch (...) {
    Failure = std::current_exception();
  }
  TLockHold Hold(fLock);
  TSlot& Slot = SlotOf(Index);
  if (Slot.Index != Index) return;
  Slot.Result = std::move(Result);
  Slot.Failure = std::move(Failure);
  Slot.Done = true;
  Changed(Index);
}

void TReadAhead::Changed(int32_t Index) {
  // Index -1: a worker ended, and the caller may have to take its file.
  if (Index >= 0 && Index != fCallerWaitsFor) return;
  fCallerNews.fetch_add(1, std::memory_order_release);
  if (fCallerWaiting) {
    fCallerWaiting = false;
    fCallerWake.Wake(1);
  }
}

bool TReadAhead::HasNews(const TSlot& Slot, int32_t Index, const TReplayed& Replayed) const {
  return Slot.Index == Index &&
         (Slot.Done || (Slot.Opened && !Replayed.Opened) || (Slot.Started && !Replayed.Started) ||
          Slot.Steps > Replayed.Steps);
}

int64_t TReadAhead::PollFor(const std::atomic<uint32_t>& News, int64_t Budget) {
  const uint32_t Seen = News.load(std::memory_order_acquire);
  fLock.Leave();
  LARGE_INTEGER Frequency, Start, Now;
  QueryPerformanceFrequency(&Frequency);
  QueryPerformanceCounter(&Start);
  int64_t Spent = 0;
  while (News.load(std::memory_order_acquire) == Seen && Spent < Budget) {
    for (int Pause = 0; Pause < 16; ++Pause) YieldProcessor();
    if (News.load(std::memory_order_acquire) != Seen) break;
    SwitchToThread();
    QueryPerformanceCounter(&Now);
    Spent = (Now.QuadPart - Start.QuadPart) * 1000000 / Frequency.QuadPart;
  }
  fLock.Enter();
  return Budget - Spent;
}

void TReadAhead::Retire(int32_t Index) {
  TLockHold Hold(fLock);
  if (Index <= fHead) return;
  fHead = Index;
  fWindowNews.fetch_add(1, std::memory_order_release);
  // Workers that gave up waiting and blocked are woken when a quarter of
  // the window is free, each wake giving them a run of files, not one.
  const int32_t Window = static_cast<int32_t>(fSlots.size());
  const int32_t Free = fHead + Window - fNext;
  if (fWorkersWaiting == 0 || Free < std::max(1, Window / 4)) return;
  const int32_t Woken = std::min(Free, fWorkersWaiting);
  fWorkersWaiting -= Woken;
  fWorkerWake.Wake(Woken);
}

TPassResult TReadAhead::Pass(int32_t Index, const std::u16string& OpenPath, int HashType,
                             TChunkStep& Step) {
  Retire(Index);
  {
    TLockHold Hold(fLock);
    fCallerWaitsFor = Index;
  }
  TSlot& Slot = SlotOf(Index);
  TReplayed Replayed;
  for (;;) {
    if (Workers() < fWanted && fSeveralReads.load(std::memory_order_relaxed) &&
        !fStop.load(std::memory_order_relaxed)) {
      StartWorkers(fWanted);
    }
    int64_t Budget = kCallerPollMicros;
    bool Opened = false, Started = false, Done = false, RunHere = false;
    uint64_t StartSize = 0;
    TPassResult Result{TPassOutcome::Missing, {}};
    std::exception_ptr Failure;
    fReplay.clear();
    {
      TLockHold Hold(fLock);
      while (!HasNews(Slot, Index, Replayed)) {
        if (Slot.Index != Index && fLive == 0) {
          // Nobody is left to claim it: the pass runs here, and so do those
          // of the files after it.
          fNext = std::max(fNext, Index + 1);
          RunHere = true;
          break;
        }
        if (Budget > 0) {
          Budget = PollFor(fCallerNews, Budget);
          continue;
        }
        fCallerWaiting = true;
        fLock.Leave();
        fCallerWake.Wait();
        fLock.Enter();
      }
      if (!RunHere) {
        if (Slot.Opened && !Replayed.Opened) Opened = Replayed.Opened = true;
        if (Slot.Started && !Replayed.Started) {
          Started = Replayed.Started = true;
          StartSize = Slot.StartSize;
        }
        // The runs past what was replayed; the last may still grow.
        uint64_t Skip = Replayed.Steps;
        for (TStepRun Run : Slot.Runs) {
          const uint64_t Skipped = std::min(Skip, Run.Count);
          Skip -= Skipped;
          Run.Count -= Skipped;
          if (Run.Count > 0) fReplay.push_back(Run);
        }
        Replayed.Steps = Slot.Steps;
        Done = Slot.Done;
        if (Done) {
          Result = std::move(Slot.Result);
          Failure = std::move(Slot.Failure);
        }
      }
    }
    if (RunHere) {
      if (!fOwnBuffer) fOwnBuffer.emplace();
      return RunFileDigestPass(OpenPath, HashType, &Step, &*fOwnBuffer);
    }
    if (Opened) Step.FileOpened();
    if (Started) Step.Start(StartSize);
    for (const TStepRun& Run : fReplay) {
      for (uint64_t I = 0; I < Run.Count; ++I) {
        if (!Step.Step(Run.BytesRead, Run.FileSize)) {
          Stop();
          return {TPassOutcome::Cancelled, {}};
        }
      }
    }
    if (Done) {
      if (Failure) std::rethrow_exception(Failure);
      return Result;
    }
  }
}
