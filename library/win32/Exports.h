#pragma once
// The library's exports, every one declared here: stdcall, undecorated names
// (the link drops the @n), every argument in whole 4-byte slots. The DLL's
// own build exports them; everywhere else (tests, tools) the declarations
// give the exports' types for calls through GetProcAddress, and a direct
// call fails to link.
#include <cstdint>

// An extended float as it lies in its 12-byte argument slot. Taken as bytes
// so that no x87 load of a host's value happens before the library has its
// own control word in force.
struct TExtendedArg {
  uint8_t Bytes[12];
};
static_assert(sizeof(TExtendedArg) == 12);

#ifdef QUORVIK_BUILDING_DLL
#define QUORVIK_EXPORT extern "C" __declspec(dllexport)
#else
#define QUORVIK_EXPORT extern "C"
#endif

QUORVIK_EXPORT int32_t __stdcall GetFileHash(const char* FileName, const char** Hash,
                                             int32_t HashType);

QUORVIK_EXPORT int32_t __stdcall CheckFileHash(const char* FileName, const char* ExpectedHash,
                                               TExtendedArg Weight, void* CallbackCode,
                                               void* CallbackContext, int32_t HashType);

// The wide exports: UTF-16 text in, the digest text out as 8-bit text (its
// characters are ASCII). Callback names reach the script as String
// (HostString.h).
QUORVIK_EXPORT int32_t __stdcall GetFileHashW(const char16_t* FileName, const char** Hash,
                                              int32_t HashType, void* CallbackCode,
                                              void* CallbackContext);

QUORVIK_EXPORT int32_t __stdcall CheckFileHashW(const char16_t* FileName,
                                                const char16_t* ExpectedHash, TExtendedArg Weight,
                                                void* CallbackCode, void* CallbackContext,
                                                int32_t HashType);

// The number of listed files that are not intact, or -1 (stopped), -5 (the
// list cannot be read or is damaged), -6 (no entries), -7 (no log written).
QUORVIK_EXPORT int32_t __stdcall CheckHashesFromFileW(const char16_t* ListFileName,
                                                      const char16_t* BaseFolder,
                                                      void* CallbackCode, void* CallbackContext,
                                                      uint32_t WriteLog);

// No result: the host learns the outcomes from the callback and the log.
// Only the lowest byte of WriteLog is the flag.
QUORVIK_EXPORT void __stdcall CheckHashesFromFile(const char* ListFileName, const char* BaseFolder,
                                                  void* CallbackCode, void* CallbackContext,
                                                  uint32_t WriteLog);
