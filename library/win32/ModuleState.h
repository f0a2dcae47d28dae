#pragma once
// State shared by all calls for the life of the loaded library. Released by
// the run-time's static destruction when the library is unloaded. What a
// batch check keeps while it runs is its own call's (BatchCheck.h), so that
// calls made from inside a callback cannot change it.
#include <cstdint>
#include <string>
#include <string_view>

struct TModuleState {
  int32_t OverallProgress = 0;  // CheckFileHash and CheckFileHashW, per mille of a series
  std::string HandedOutDigest;  // the text of GetFileHash and GetFileHashW, owned here
};

TModuleState& ModuleState();

// What Hash points to on every path that has no digest; never written.
inline constexpr char kNoDigest[1] = "";

// Keeps DigestText (ASCII) as the handed-out digest text, replacing the
// previous one, and answers its address: valid until the next digest is
// handed out or the library is unloaded.
const char* HandOutDigest(std::u16string_view DigestText);
