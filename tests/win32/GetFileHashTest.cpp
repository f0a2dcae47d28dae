// GetFileHash through the loaded DLL, called as the host calls it, in what
// only the 32-bit boundary has: the stack's alignment. The cases that both DLLs run are the shared
// table's (tests/cases/GetFileHashCases.cpp). Every call also checks the 12 bytes popped and
// EBX/ESI/EDI/EBP kept.
#include <gtest/gtest.h>

#include <string>

#include "DllHarness.h"
#include "HashTypeTable.h"

namespace {

const char* const kUnset = "unset";

// A Delphi-built host calls with ESP aligned to 4 bytes only and with
// floating-point exceptions unmasked.
TEST(GetFileHash, AnyStackAlignmentAndTheHostsControlWord) {
  for (uint32_t Offset : {0u, 4u, 8u, 12u}) {
    for (const THashTypeRow& Type : kHashTypeRows) {
      if (!Type.AnsiExports) continue;  // the 8-bit export refuses 16
      const char* Hash = kUnset;
      EXPECT_EQ(CallGetFileHash(Fixture("random-131073.bin").c_str(), &Hash, Type.Code,
                                kHostControlWord, Offset),
                kResultOk);
      EXPECT_EQ(std::string(Hash), OracleDigest("random-131073.bin", Type.Code))
          << "offset " << Offset << " type " << Type.Code;
    }
  }
}

}  // namespace
