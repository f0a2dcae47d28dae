#pragma once
// The library's exports: stdcall, undecorated names (the link drops the @n),
// every argument in whole 4-byte slots.
#include <cstdint>

// An extended float as it lies in its 12-byte argument slot. Taken as bytes
// so that no x87 load of a host's value happens before the library has its
// own control word in force.
struct TExtendedArg {
  uint8_t Bytes[12];
};
static_assert(sizeof(TExtendedArg) == 12);

#define QUORVIK_EXPORT extern "C" __declspec(dllexport)

QUORVIK_EXPORT int32_t __stdcall GetFileHash(const char* FileName, const char** Hash,
                                             int32_t HashType);

QUORVIK_EXPORT int32_t __stdcall CheckFileHash(const char* FileName, const char* ExpectedHash,
                                               TExtendedArg Weight, void* CallbackCode,
                                               void* CallbackContext, int32_t HashType);
