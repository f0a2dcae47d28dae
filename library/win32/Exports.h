#pragma once
// The library's exports, every one declared here, in the host's convention.
// 32-bit x86 (Quorvik.dll): stdcall, undecorated names (the link drops the
// @n), every argument in whole 4-byte slots. x86-64 (Quorvik64.dll): the one
// convention of 64-bit Windows, where stdcall means nothing: the first four
// arguments in RCX, RDX, R8 and R9 (XMM0 to XMM3 for a floating-point one),
// the rest on the stack above 32 bytes of shadow space, the caller cleans
// up. The DLL's own build exports them; everywhere else (tests, tools) the
// declarations give the exports' types for calls through GetProcAddress,
// and a direct call fails to link.
#include <cstdint>

// An extended float as it lies in its 12-byte argument slot. Taken as bytes
// so that no x87 load of a host's value happens before the library has its
// own control word in force.
struct TExtendedArg {
  uint8_t Bytes[12];
};
static_assert(sizeof(TExtendedArg) == 12);

// A file's weight as the host passes its Extended: an extended float in a
// 12-byte slot on 32-bit x86; on x86-64, where the host's Extended is the
// same type as Double, a double, in the register its position gives it.
#if defined(__x86_64__)
using TWeightArg = double;
#else
using TWeightArg = TExtendedArg;
#endif

// A script callback as the host passes it: the address of the code, then
// the context that the code receives first. A script that passes nil passes
// a null code address: there is no callback then, and every report counts
// as answered "go on". On 32-bit x86 the pair fills two 4-byte slots, code
// first. The 64-bit host passes the address of its 16-byte pair, which is
// how the x64 convention passes a 16-byte structure given by value: the
// same declaration serves both.
struct TCallbackPair {
  void* Code;
  void* Context;
};
static_assert(sizeof(TCallbackPair) == 2 * sizeof(void*));

#ifdef QUORVIK_BUILDING_DLL
#define QUORVIK_EXPORT extern "C" __declspec(dllexport)
#else
#define QUORVIK_EXPORT extern "C"
#endif

QUORVIK_EXPORT int32_t __stdcall GetFileHash(const char* FileName, const char** Hash,
                                             int32_t HashType);

QUORVIK_EXPORT int32_t __stdcall CheckFileHash(const char* FileName, const char* ExpectedHash,
                                               TWeightArg Weight, TCallbackPair Callback,
                                               int32_t HashType);

// The wide exports: UTF-16 text in, the digest text out as 8-bit text (its
// characters are ASCII). Callback names reach the script as String
// (HostString.h).
QUORVIK_EXPORT int32_t __stdcall GetFileHashW(const char16_t* FileName, const char** Hash,
                                              int32_t HashType, TCallbackPair Callback);

QUORVIK_EXPORT int32_t __stdcall CheckFileHashW(const char16_t* FileName,
                                                const char16_t* ExpectedHash, TWeightArg Weight,
                                                TCallbackPair Callback, int32_t HashType);

// The number of listed files that are not intact, or -1 (stopped), -5 (the
// list cannot be read or is damaged), -6 (no entries), -7 (no log written).
QUORVIK_EXPORT int32_t __stdcall CheckHashesFromFileW(const char16_t* ListFileName,
                                                      const char16_t* BaseFolder,
                                                      TCallbackPair Callback, uint32_t WriteLog);

// CheckHashesFromFileW's reports, log and result, with the files read and
// hashed ahead by worker threads: Threads 1 none (one file after another),
// 0 one per logical processor (at most 8, two until a file takes more than
// one read), N >= 2 N of them (at most 64), never more than the list has
// files; a negative Threads gives -8.
QUORVIK_EXPORT int32_t __stdcall CheckHashesFromFileExW(const char16_t* ListFileName,
                                                        const char16_t* BaseFolder,
                                                        TCallbackPair Callback, uint32_t WriteLog,
                                                        int32_t Threads);

// No result: the host learns the outcomes from the callback and the log.
// Only the lowest byte of WriteLog is the flag.
QUORVIK_EXPORT void __stdcall CheckHashesFromFile(const char* ListFileName, const char* BaseFolder,
                                                  TCallbackPair Callback, uint32_t WriteLog);
