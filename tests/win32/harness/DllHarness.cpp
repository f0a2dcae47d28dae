/*
 * Loads the library on first use and sends calls to its exports through the checked shim. The
 * first QuorvikExports call looks up each name, which makes QuorvikDll load the module; both
 * results stay in function statics. The two Call helpers lay out the stack slots, let CallChecked
 * run the export and check the recorded state before returning EAX.
 */
#include "DllHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

std::string EnvOr(const char* Name, const char* Default) {
  const char* Value = std::getenv(Name);
  // A variable set to an empty string counts as unset.
  return Value != nullptr && *Value != '\0' ? Value : Default;
}

}  // namespace

HMODULE QuorvikDll() {
  // A failed load is kept too: the null handle stays and no later call tries again.
  static HMODULE Module = [] {
    const std::string Path = WindowsPath(EnvOr("QUORVIK_DLL", QUORVIK_DLL_UNIX_PATH));
    return LoadLibraryW(Wide(Path).c_str());
  }();
  return Module;
}

const void* QuorvikExport(const char* Name) {
  HMODULE Module = QuorvikDll();
  // A library that did not load thus looks to callers like one with missing exports.
  if (Module == nullptr) return nullptr;
  return reinterpret_cast<const void*>(GetProcAddress(Module, Name));
}

const TQuorvikExports& QuorvikExports() {
  static const TQuorvikExports Exports = [] {
    TQuorvikExports Found{};
    Found.GetFileHash = reinterpret_cast<decltype(Found.GetFileHash)>(QuorvikExport("GetFileHash"));
    Found.CheckFileHash =
        reinterpret_cast<decltype(Found.CheckFileHash)>(QuorvikExport("CheckFileHash"));
    Found.CheckHashesFromFile =
        reinterpret_cast<decltype(Found.CheckHashesFromFile)>(QuorvikExport("CheckHashesFromFile"));
    Found.GetFileHashW =
        reinterpret_cast<decltype(Found.GetFileHashW)>(QuorvikExport("GetFileHashW"));
    Found.CheckFileHashW =
        reinterpret_cast<decltype(Found.CheckFileHashW)>(QuorvikExport("CheckFileHashW"));
    Found.CheckHashesFromFileW = reinterpret_cast<decltype(Found.CheckHashesFromFileW)>(
        QuorvikExport("CheckHashesFromFileW"));
    return Found;
  }();
  return Exports;
}

TExtendedArg ExtendedArg(long double Value) {
  TExtendedArg Arg{};
  // Only ten of the long double's bytes carry the value; the last two stay zero from the
  // initializer.
  std::memcpy(Arg.Bytes, &Value, 10);
  return Arg;
}

int32_t CallGetFileHash(const char* FileName, const char** Hash, int32_t HashType,
                        uint16_t ControlWord, uint32_t StackOffset) {
  const void* Code = reinterpret_cast<const void*>(QuorvikExports().GetFileHash);
  if (Code == nullptr) {
    // ADD_FAILURE lets the test run on, so return before calling through null.
    ADD_FAILURE() << "GetFileHash is not exported";
    return 1;
  }
  TStackArgs Args;
  Args.Ptr(FileName).Ptr(Hash).Int(HashType);
  const TCallState State = CallChecked(Code, Args, ControlWord, StackOffset);
  ExpectCleanCall(State, 12);
  // The cast restores the sign: 0xFFFFFFFB becomes -5.
  return static_cast<int32_t>(State.Eax);
}

int32_t CallCheckFileHash(const char* FileName, const char* ExpectedHash, long double Weight,
                          TCheckRecorder& Recorder, int32_t HashType, uint16_t ControlWord,
                          uint16_t Padding) {
  const void* Code = reinterpret_cast<const void*>(QuorvikExports().CheckFileHash);
  if (Code == nullptr) {
    ADD_FAILURE() << "CheckFileHash is not exported";
    return 1;
  }
  TStackArgs Args;
  Args.Ptr(FileName).Ptr(ExpectedHash).Extended(Weight, Padding);
  Args.Ptr(Recorder.Code()).Ptr(Recorder.Context()).Int(HashType);
  const TCallState State = CallChecked(Code, Args, ControlWord);
  // Eight 4-byte slots: two pointers, three for the extended float, the callback pair and
  // HashType.
  ExpectCleanCall(State, 32);
  return static_cast<int32_t>(State.Eax);
}
