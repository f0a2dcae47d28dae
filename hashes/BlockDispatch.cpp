// The test hooks of BlockFunctions.h, handed to the algorithm's own
// dispatch record.

#include "BlockDispatch.h"

namespace {

const TBlockDispatch* DispatchOf(THashAlgo Algo) {
  switch (Algo) {
    case THashAlgo::MD5:
      return &Md5Dispatch;
    case THashAlgo::SHA1:
      return &Sha1Dispatch;
    case THashAlgo::SHA256:
      return &Sha256Dispatch;
    // Both names get the same record, so forcing a path for SHA384 also changes it for SHA512.
    case THashAlgo::SHA512:
    case THashAlgo::SHA384:
      return &Sha512Dispatch;
  }
  // Reached only by a value outside the enumeration; each hook below tests for this null.
  return nullptr;
}

}  // namespace

std::vector<TBlockPath> BlockPaths(THashAlgo Algo) {
  const TBlockDispatch* Dispatch = DispatchOf(Algo);
  return Dispatch ? Dispatch->Paths() : std::vector<TBlockPath>{};
}

const char* ActiveBlockPath(THashAlgo Algo) {
  const TBlockDispatch* Dispatch = DispatchOf(Algo);
  return Dispatch ? Dispatch->Active() : "";
}

bool ForceBlockPath(THashAlgo Algo, const char* Name) {
  const TBlockDispatch* Dispatch = DispatchOf(Algo);
  // Without a record the result is false even for a null Name, which Force itself accepts.
  return Dispatch && Dispatch->Force(Name);
}
