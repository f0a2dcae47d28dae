#pragma once
// Loading Quorvik.dll as a host does and calling its exports through the
// checked shim, plus the files the tests work on.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "CaseFiles.h"
#include "Exports.h"
#include "HostShims.h"
#include "ResultCodes.h"
#include "WinApi.h"

// The built DLL, loaded once per test program with LoadLibraryW.
HMODULE QuorvikDll();
// GetProcAddress on it; nullptr when the export is missing.
const void* QuorvikExport(const char* Name);

// Every export, typed as Exports.h declares it and looked up once, for calls
// straight through its address as a host's compiled call makes them (the
// checked shim below records the machine state instead). A missing export
// is nullptr.
struct TQuorvikExports {
  decltype(&::GetFileHash) GetFileHash;
  decltype(&::CheckFileHash) CheckFileHash;
  decltype(&::CheckHashesFromFile) CheckHashesFromFile;
  decltype(&::GetFileHashW) GetFileHashW;
  decltype(&::CheckFileHashW) CheckFileHashW;
  decltype(&::CheckHashesFromFileW) CheckHashesFromFileW;
};
const TQuorvikExports& QuorvikExports();

// The 12-byte argument slot of an extended float: its ten bytes and two
// zero bytes of padding.
TExtendedArg ExtendedArg(long double Value);

// GetFileHash through the checked shim; expects 12 bytes popped, the
// callee-saved registers kept and ControlWord unchanged.
int32_t CallGetFileHash(const char* FileName, const char** Hash, int32_t HashType,
                        uint16_t ControlWord = CurrentControlWord(), uint32_t StackOffset = 0);
// CheckFileHash through the checked shim with Recorder as the callback;
// expects 32 bytes popped, the registers kept and ControlWord unchanged.
int32_t CallCheckFileHash(const char* FileName, const char* ExpectedHash, long double Weight,
                          TCheckRecorder& Recorder, int32_t HashType,
                          uint16_t ControlWord = CurrentControlWord(), uint16_t Padding = 0);
