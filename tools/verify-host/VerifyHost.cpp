// verify-host: runs one batch check of Quorvik.dll from the command line and
// prints every report the list progress callback receives, the way a setup
// script would see them.
//
//   verify-host [--dll PATH] [--log] [--outcomes-only] LIST BASEFOLDER
//
// Exit status: 0 every file verified, 1 some file did not, 2 wrong usage or
// the DLL could not be loaded, 3 the batch ended by an exception (for
// instance a list that cannot be opened).
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "FailureCodes.h"
#include "ResultCodes.h"

namespace {

// The host's register convention: context in EAX, Name in EDX,
// FileProgress in ECX; FileSize (12-byte slot), TotalFiles, FilesDone and
// Status pushed in this order, so Status lies nearest the return address and
// comes first among the stack arguments of a C declaration. The callee pops
// the 24 bytes; the answer is in AL.
#define HOST_CALLBACK __attribute__((regparm(3), stdcall))
using TListProgress = bool HOST_CALLBACK (*)(void* Context, const char* Name, int32_t FileProgress,
                                             int32_t Status, int32_t FilesDone, int32_t TotalFiles,
                                             long double FileSize);
static_assert(sizeof(long double) == 12, "an extended float fills a 12-byte slot");

struct TCallbackPair {
  TListProgress Code;
  void* Context;
};
static_assert(sizeof(TCallbackPair) == 8, "a callback pair is two 32-bit words");

using TCheckHashesFromFile = void(WINAPI*)(const char* ListFileName, const char* BaseFolder,
                                           TCallbackPair Callback, int32_t WriteLog);

struct TRun {
  bool OutcomesOnly = false;
  int Outcomes = 0;
  int Failed = 0;
};

const char* ResultText(int32_t Code) {
  switch (Code) {
    case kResultOk:
      return "ok";
    case kResultCancelled:
      return "stopped";
    case kResultMismatch:
      return "mismatch";
    case kResultMissing:
      return "missing";
    case kResultBadHashType:
      return "bad hash type";
    case kResultCannotOpen:
      return "cannot open";
    default:
      return "?";
  }
}

bool HOST_CALLBACK OnListProgress(void* Context, const char* Name, int32_t FileProgress,
                                  int32_t Status, int32_t FilesDone, int32_t TotalFiles,
                                  long double FileSize) {
  TRun& Run = *static_cast<TRun*>(Context);
  const auto Size = static_cast<unsigned long long>(FileSize);
  if (Status != kStatusChecking) {
    // The outcome report: the file's result code.
    ++Run.Outcomes;
    if (Status != kResultOk) ++Run.Failed;
    std::cout << "outcome   " << FilesDone << "/" << TotalFiles << "  " << Name << "  " << Status
              << " (" << ResultText(Status) << ")  size " << Size << "  progress " << FileProgress
              << "\n";
  } else if (!Run.OutcomesOnly) {
    // A file being read reports after every read; a missing file reports
    // once with nothing read and no size.
    const bool Missing = FileProgress == 0 && FileSize == 0;
    std::cout << (Missing ? "missing   " : "progress  ") << FilesDone << "/" << TotalFiles << "  "
              << Name << "  " << FileProgress << " per mille of " << Size << " bytes\n";
  }
  std::cout.flush();
  return true;
}

const char* FailureText(uint32_t Code) {
  switch (Code) {
    case kFailureListUnreadable:
      return "the list cannot be opened or read";
    case kFailureListDamaged:
      return "the list is damaged";
    case kFailureLogCreate:
      return "Hashes.log cannot be created";
    case kFailureLogWrite:
      return "Hashes.log cannot be written";
    case kFailureOutOfMemory:
      return "out of memory";
    case kFailureInternal:
      return "internal failure";
    default:
      return "not one of the library's own";
  }
}

// The batch check has no result code for a list it cannot read or a log it
// cannot write: it raises a structured exception, which a script would see
// as an external exception.
LONG WINAPI OnUnhandled(EXCEPTION_POINTERS* Info) {
  std::cout.flush();
  const EXCEPTION_RECORD& Record = *Info->ExceptionRecord;
  const auto Code = static_cast<uint32_t>(Record.ExceptionCode);
  std::fprintf(stderr, "verify-host: the batch check ended by exception 0x%08lX (%s)",
               static_cast<unsigned long>(Code), FailureText(Code));
  if (Record.NumberParameters > 0 &&
      (Code == kFailureListUnreadable || Code == kFailureLogCreate || Code == kFailureLogWrite)) {
    std::fprintf(stderr, ", Windows error %lu",
                 static_cast<unsigned long>(Record.ExceptionInformation[0]));
  }
  std::fprintf(stderr, "\n");
  std::fflush(stderr);
  ExitProcess(3);
}

int UsageError(const char* Message) {
  std::fprintf(stderr,
               "verify-host: %s\nusage: verify-host [--dll PATH] [--log] "
               "[--outcomes-only] LIST BASEFOLDER\n",
               Message);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string Dll = "Quorvik.dll";
  std::string List, Base;
  bool WriteLog = false;
  TRun Run;
  int Positional = 0;
  for (int I = 1; I < argc; ++I) {
    const std::string Argument = argv[I];
    if (Argument == "--dll" && I + 1 < argc) {
      Dll = argv[++I];
    } else if (Argument == "--log") {
      WriteLog = true;
    } else if (Argument == "--outcomes-only") {
      Run.OutcomesOnly = true;
    } else if (Argument.size() > 2 && Argument.compare(0, 2, "--") == 0) {
      return UsageError(("unknown option " + Argument).c_str());
    } else if (Positional == 0) {
      List = Argument;
      ++Positional;
    } else if (Positional == 1) {
      Base = Argument;
      ++Positional;
    } else {
      return UsageError("too many arguments");
    }
  }
  if (Positional != 2) return UsageError("LIST and BASEFOLDER are needed");

  const HMODULE Library = LoadLibraryA(Dll.c_str());
  if (!Library) {
    std::fprintf(stderr, "verify-host: cannot load %s (error %lu)\n", Dll.c_str(),
                 static_cast<unsigned long>(GetLastError()));
    return 2;
  }
  const auto Check = reinterpret_cast<TCheckHashesFromFile>(
      reinterpret_cast<void*>(GetProcAddress(Library, "CheckHashesFromFile")));
  if (!Check) {
    std::fprintf(stderr, "verify-host: %s has no export CheckHashesFromFile\n", Dll.c_str());
    return 2;
  }

  SetUnhandledExceptionFilter(OnUnhandled);
  Check(List.c_str(), Base.c_str(), TCallbackPair{OnListProgress, &Run}, WriteLog ? 1 : 0);

  std::cout << "files " << Run.Outcomes << ", not verified " << Run.Failed << "\n";
  std::cout.flush();
  FreeLibrary(Library);
  return Run.Failed == 0 ? 0 : 1;
}
