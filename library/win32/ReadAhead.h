#pragma once
// Worker threads that run the digest passes of a batch ahead of the
// caller's thread, which alone calls the host. A fixed set of workers is
// started for one batch; each claims the next listed file in list order,
// within a window of files ahead of the one whose reports the caller is
// making, and records what its pass does (the open, the size, every read)
// instead of reporting it. The caller's Pass replays that record into the
// batch's own chunk step as the worker advances, so every report comes from
// the same code, with the same figures, in the same order as without
// workers, and the answer to each report is the caller's alone.
//
// A stop (a report answered stop, or Stop) reaches every worker at its next
// read; each pass closes its file on its way out. The destructor stops the
// workers and waits until every thread has ended, on every way out of the
// batch: its end, a stop, a failure, an exception from the host's callback.
// No thread of the library outlives the export's call.
//
// Memory: one read buffer per worker, and per file ahead a record of a few
// runs of equal reads (a file's full reads are all alike), never its bytes.
#include <atomic>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BatchCheck.h"
#include "FileDigestPass.h"
#include "ThreadSync.h"
#include "WinApi.h"

// The logical processors that this process may run on.
uint32_t LogicalProcessors();

// Starts one thread on Routine(Arg); nullptr when no thread can be made.
using TThreadStarter = HANDLE (*)(LPTHREAD_START_ROUTINE Routine, void* Arg);
HANDLE StartWorkerThread(LPTHREAD_START_ROUTINE Routine, void* Arg);

// The path the pass opens for a full path (TBatchFlavour::OpenPath of a
// flavour that keeps no state).
using TOpenPathOf = std::u16string (*)(const std::u16string& FullPath);

class TReadAhead final : public TPassSource {
 public:
  // Starts up to First of Workers threads through Starter (all of them when
  // First is not less), the others once a file takes more than one read;
  // fewer when a thread cannot be made (Workers() tells how many run,
  // possibly none: the batch then does without). Entries and everything
  // given must outlive the object.
  TReadAhead(const std::vector<TFileRec>& Entries, std::u16string_view BaseFolder, int HashType,
             TOpenPathOf OpenPathOf, int32_t Workers, TThreadStarter Starter = StartWorkerThread,
             int32_t First = kAllWorkers);
  ~TReadAhead();
  TReadAhead(const TReadAhead&) = delete;
  TReadAhead& operator=(const TReadAhead&) = delete;

  static constexpr int32_t kAllWorkers = 0x7FFFFFFF;

  int32_t Workers() const { return static_cast<int32_t>(fThreads.size()); }

  // Entry Index's pass as its worker made it, replayed into Step; files
  // listed before Index are done with. A report answered stop stops every
  // worker. When no worker is left to take the file (they could not get
  // their buffers), the pass runs here.
  TPassResult Pass(int32_t Index, const std::u16string& OpenPath, int HashType,
                   TChunkStep& Step) override;
  void Stop() override;

 private:
  struct TStepRun {
    uint32_t BytesRead;
    uint64_t FileSize;
    uint64_t Count;
  };
  // What one worker's pass did so far. Written by the worker that claimed
  // Index, read by the caller, both under fLock.
  struct TSlot {
    int32_t Index = -1;
    bool Opened = false;
    bool Started = false;
    uint64_t StartSize = 0;
    std::vector<TStepRun> Runs;
    uint64_t Steps = 0;  // over all runs
    bool Done = false;
    TPassResult Result{TPassOutcome::Missing, {}};
    std::exception_ptr Failure;  // what left the pass instead of a result
  };
  // How much of a slot the caller has replayed.
  struct TReplayed {
    bool Opened = false;
    bool Started = false;
    uint64_t Steps = 0;
  };
  class TRecordingStep;

  // On the caller's thread: starts workers until Workers() is Wanted or a
  // thread cannot be made (and then no more are tried).
  void StartWorkers(int32_t Wanted);
  static DWORD WINAPI WorkerMain(void* Arg);
  void Work() noexcept;
  int32_t Claim();
  void Run(int32_t Index, TReadBuffer& Buffer);
  TSlot& SlotOf(int32_t Index) { return fSlots[static_cast<std::size_t>(Index) % fSlots.size()]; }
  // Under fLock: the slot of Index changed, or a worker ended.
  void Changed(int32_t Index);
  // Leaves fLock and polls until News moves or Budget microseconds have
  // passed; takes fLock again. Answers the budget left (0 or less: spent).
  int64_t PollFor(const std::atomic<uint32_t>& News, int64_t Budget);
  bool HasNews(const TSlot& Slot, int32_t Index, const TReplayed& Replayed) const;
  void Retire(int32_t Index);

  const std::vector<TFileRec>& fEntries;
  const std::u16string fBaseFolder;
  const int fHashType;
  const TOpenPathOf fOpenPathOf;
  const int32_t fTotal;
  const TThreadStarter fStarter;
  int32_t fWanted;            // the workers the batch may have
  std::vector<TSlot> fSlots;  // the window: one per file that may be ahead

  TLock fLock;
  TWakeUp fWorkerWake;  // a worker waits here for the window to move
  TWakeUp fCallerWake;  // the caller waits here for its file's news
  std::atomic<bool> fStop{false};
  // Set by a worker whose file takes more than one read: the caller starts
  // the workers that were held back.
  std::atomic<bool> fSeveralReads{false};
  // Move when there is news for the caller (its file's slot changed, a
  // worker ended, the stop) and for the workers (the window moved, the
  // stop), so that a waiting thread sees it without taking the lock.
  std::atomic<uint32_t> fCallerNews{0};
  std::atomic<uint32_t> fWindowNews{0};
  int32_t fNext = 0;  // the next entry a worker may claim
  int32_t fHead = 0;  // the entry whose reports the caller makes
  int32_t fLive = 0;  // workers that have not ended
  int32_t fWorkersWaiting = 0;
  bool fCallerWaiting = false;
  int32_t fCallerWaitsFor = -1;  // the entry of the caller's Pass

  std::vector<HANDLE> fThreads;
  std::vector<TStepRun> fReplay;          // the caller's copy of a slot's new runs
  std::optional<TReadBuffer> fOwnBuffer;  // for passes that run here
};
