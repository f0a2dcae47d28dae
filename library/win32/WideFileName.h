#pragma once
// A wide export's file name, as GetFileHashW and CheckFileHashW take it: the
// path the file system gets (the extended-length form, FullExtendedPath.h) and the
// name their reports carry (the last element of the path as the script gave
// it, as a String for the script's callback, HostString.h).
#include <string>

#include "HostString.h"

struct TWideFileName {
  // A null pointer reads as empty.
  explicit TWideFileName(const char16_t* FileName);
  TWideFileName(const TWideFileName&) = delete;
  TWideFileName& operator=(const TWideFileName&) = delete;

  const std::u16string Given;  // as the script gave it
  const THostString Name;      // valid while this object lives
  const std::u16string Path;   // what is opened
};
