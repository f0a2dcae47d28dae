#pragma once
// State shared by all calls for the life of the loaded library. Released by
// the run-time's static destruction when the library is unloaded.
#include <cstdint>
#include <string>

struct TModuleState {
  int32_t OverallProgress = 0;        // CheckFileHash, per mille of a series
  int32_t CurrentFileProgress = 0;    // batch check, per mille of the file
  long double CurrentFileSize = 0;    // batch check, bytes
  std::u16string LastCalculatedHash;  // batch check, read by the log
  std::string HandedOutDigest;        // GetFileHash's text, owned here
};

TModuleState& ModuleState();
