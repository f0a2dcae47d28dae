#pragma once
// What the shared tables of cases need of a DLL under test: its exports,
// called as that DLL's host calls them. Quorvik.dll's driver
// (tests/win32/Win32CaseHost.cpp) calls through the checked stdcall shim
// with callbacks in the 32-bit host's register convention; Quorvik64.dll's
// (tests/win64/Win64CaseHost.cpp) through the model of the 64-bit host.
// Each driver checks its own boundary around every call and every report
// (registers, stack, floating-point state, the callback's context, the
// form of the name it is handed) with GoogleTest expectations, and hands
// the tables what the host's script would see.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "CallbackShapes.h"
#include "Exports.h"

// One callback report, as the script sees it: the arguments of its
// callback (CallbackShapes.h); those the callback does not take stay 0.
struct TCaseReport {
  std::string Name;             // the 8-bit exports: the bytes received; the wide ones: UTF-8
  int32_t OverallProgress = 0;  // check only
  long double FileSize = 0;
  int32_t FileProgress = 0;
  int32_t TotalFiles = 0, FilesDone = 0, Status = 0;  // list only
};

// The script's answer to report number Number (counted from 1): true goes
// on. Empty: every report goes on. It may call the driver again before it
// answers, as a script calls the DLL from inside its callback.
using TCaseAnswer = std::function<bool(const TCaseReport& Report, std::size_t Number)>;

// A structured exception that the script's callback raises at report
// number At (from 1) instead of answering: RaiseException with Code, Flags
// and Parameters, as a script's raise makes it, or, with WriteFault, a
// write to the address FaultAddress, as a fault in the script's own code
// makes it. The callback's frames are left without their destructors, as
// a host's handler leaves them.
struct TCaseRaise {
  std::size_t At = 0;  // 0: none
  bool WriteFault = false;
  uint32_t Code = 0, Flags = 0;
  std::vector<uintptr_t> Parameters;
  uintptr_t FaultAddress = 0;
};

// Where a callback argument stands for "no callback" (a script's nil).
// MayFail: the call may end in a structured exception of the library's own
// (a failure without a result code) though the callback raises nothing.
struct TCaseCallback {
  bool Present = true;
  TCaseAnswer Answer;
  TCaseRaise Raise;
  bool MayFail = false;
};

// A structured exception that left an export, as the caller's handler saw
// it.
struct TCaseRaised {
  bool Raised = false;
  uint32_t Code = 0, Flags = 0;
  std::vector<uintptr_t> Parameters;
};

// One export as the host calls it, described once for both drivers: its
// name, its arguments in order (TArgs: a text or other pointer, an integer,
// the weight as long double, and TCaseCallback where the callback goes) and
// the kind of its callback. Each driver builds the call from it in its own
// convention, so a new export needs its description here (checked against
// its declaration below) and nothing in the drivers.
template <typename... TArgs>
struct TCaseExport {
  const char* Name;
  TCallbackShape Shape = TCallbackShape::None;
  TNameForm Names = TNameForm::Ansi;
};

inline constexpr TCaseExport<const char*, const char**, int32_t> kGetFileHashExport{"GetFileHash"};
inline constexpr TCaseExport<const char*, const char*, long double, TCaseCallback, int32_t>
    kCheckFileHashExport{"CheckFileHash", TCallbackShape::Check};
inline constexpr TCaseExport<const char*, const char*, TCaseCallback, uint32_t>
    kCheckHashesFromFileExport{"CheckHashesFromFile", TCallbackShape::List};
inline constexpr TCaseExport<const char16_t*, const char**, int32_t, TCaseCallback>
    kGetFileHashWExport{"GetFileHashW", TCallbackShape::Check, TNameForm::HostString};
inline constexpr TCaseExport<const char16_t*, const char16_t*, long double, TCaseCallback, int32_t>
    kCheckFileHashWExport{"CheckFileHashW", TCallbackShape::Check, TNameForm::HostString};
inline constexpr TCaseExport<const char16_t*, const char16_t*, TCaseCallback, uint32_t>
    kCheckHashesFromFileWExport{"CheckHashesFromFileW", TCallbackShape::List,
                                TNameForm::HostString};
inline constexpr TCaseExport<const char16_t*, const char16_t*, TCaseCallback, uint32_t, int32_t>
    kCheckHashesFromFileExWExport{"CheckHashesFromFileExW", TCallbackShape::List,
                                  TNameForm::HostString};

// Each description agrees with the library's declaration in Exports.h: as
// many arguments, each of the declared type, a weight where it declares
// TWeightArg and the callback where it declares TCallbackPair.
template <class TDeclared, class TDescribed>
inline constexpr bool kDescribes = std::is_same_v<TDeclared, TDescribed> ||
                                   (std::is_same_v<TDeclared, TWeightArg> &&
                                    std::is_same_v<TDescribed, long double>) ||
                                   (std::is_same_v<TDeclared, TCallbackPair> &&
                                    std::is_same_v<TDescribed, TCaseCallback>);

template <class TDeclared>
struct TDeclaredArgs;
template <class TResult, class... TArgs>
struct TDeclaredArgs<TResult (*)(TArgs...)> {
  template <class... TDescribed>
  static constexpr bool Agree(const TCaseExport<TDescribed...>&) {
    if constexpr (sizeof...(TArgs) == sizeof...(TDescribed)) {
      return (kDescribes<TArgs, TDescribed> && ...);
    } else {
      return false;
    }
  }
};
#if defined(__i386__)
template <class TResult, class... TArgs>
struct TDeclaredArgs<TResult(__stdcall*)(TArgs...)> : TDeclaredArgs<TResult (*)(TArgs...)> {};
#endif

static_assert(TDeclaredArgs<decltype(&::GetFileHash)>::Agree(kGetFileHashExport));
static_assert(TDeclaredArgs<decltype(&::CheckFileHash)>::Agree(kCheckFileHashExport));
static_assert(TDeclaredArgs<decltype(&::CheckHashesFromFile)>::Agree(kCheckHashesFromFileExport));
static_assert(TDeclaredArgs<decltype(&::GetFileHashW)>::Agree(kGetFileHashWExport));
static_assert(TDeclaredArgs<decltype(&::CheckFileHashW)>::Agree(kCheckFileHashWExport));
static_assert(TDeclaredArgs<decltype(&::CheckHashesFromFileW)>::Agree(kCheckHashesFromFileWExport));

// One argument of a call, as the driver passes it.
struct TExportArg {
  enum class TKind { Pointer, Int, Weight, Callback };
  TKind Kind = TKind::Pointer;
  const void* Pointer = nullptr;
  int32_t Int = 0;
  long double Weight = 0;
};

// One call of an export, for the driver to make.
struct TExportCall {
  const char* Name = nullptr;
  TCallbackShape Shape = TCallbackShape::None;
  TNameForm Names = TNameForm::Ansi;
  std::vector<TExportArg> Args;
  const TCaseCallback* Callback = nullptr;  // the callback argument's; none: the empty one

  // The callback argument's, or one that goes on everywhere.
  const TCaseCallback& CallbackOrNone() const {
    static const TCaseCallback kNone;
    return Callback != nullptr ? *Callback : kNone;
  }
  // Hands every argument in order to the driver's argument list (its Ptr
  // and Int) or to its way of passing a weight and the callback.
  template <class TArgList, class TWeight, class TCallback>
  void LayOut(TArgList& List, TWeight&& Weight, TCallback&& Callback) const {
    for (const TExportArg& Arg : Args) {
      switch (Arg.Kind) {
        case TExportArg::TKind::Pointer:
          List.Ptr(Arg.Pointer);
          break;
        case TExportArg::TKind::Int:
          List.Int(Arg.Int);
          break;
        case TExportArg::TKind::Weight:
          Weight(Arg.Weight);
          break;
        case TExportArg::TKind::Callback:
          Callback();
          break;
      }
    }
  }
};

class TCaseHost {
 public:
  virtual ~TCaseHost() = default;
  // True where the weight travels as an 80-bit extended float, so that
  // values beyond a double's range reach the DLL.
  virtual bool ExtendedWeights() const = 0;
  // The file the DLL under test was loaded from.
  virtual std::wstring DllPath() const = 0;
  // What left the last call: where its callback raised (TCaseRaise) or the
  // call may fail (MayFail), the exception as the caller caught it, and
  // then the call's result is 0 and its reports are those made up to the
  // raise. Any other call must return: the driver fails the test otherwise.
  virtual const TCaseRaised& LastRaised() const = 0;
  // Makes Call as the DLL's host makes it, checking the boundary around it
  // and around every report, and hands back the result (whatever the
  // register holds for an export without one) and the reports as the
  // script saw them.
  virtual int32_t Invoke(const TExportCall& Call, std::vector<TCaseReport>& Reports) = 0;

  // Any export by its description, with its arguments in order.
  template <typename... TArgs>
  int32_t Call(const TCaseExport<TArgs...>& Export, std::vector<TCaseReport>& Reports,
               const std::type_identity_t<TArgs>&... Args) {
    TExportCall Made{Export.Name, Export.Shape, Export.Names, {}, nullptr};
    (Made.Args.push_back(ArgOf(Args, Made)), ...);
    return Invoke(Made, Reports);
  }

  int32_t GetFileHash(const char* FileName, const char** Hash, int32_t HashType) {
    std::vector<TCaseReport> None;
    return Call(kGetFileHashExport, None, FileName, Hash, HashType);
  }
  int32_t CheckFileHash(const char* FileName, const char* ExpectedHash, long double Weight,
                        const TCaseCallback& Callback, std::vector<TCaseReport>& Reports,
                        int32_t HashType) {
    return Call(kCheckFileHashExport, Reports, FileName, ExpectedHash, Weight, Callback, HashType);
  }
  void CheckHashesFromFile(const char* ListFileName, const char* BaseFolder,
                           const TCaseCallback& Callback, std::vector<TCaseReport>& Reports,
                           uint32_t WriteLog) {
    Call(kCheckHashesFromFileExport, Reports, ListFileName, BaseFolder, Callback, WriteLog);
  }
  int32_t GetFileHashW(const char16_t* FileName, const char** Hash, int32_t HashType,
                       const TCaseCallback& Callback, std::vector<TCaseReport>& Reports) {
    return Call(kGetFileHashWExport, Reports, FileName, Hash, HashType, Callback);
  }
  int32_t CheckFileHashW(const char16_t* FileName, const char16_t* ExpectedHash, long double Weight,
                         const TCaseCallback& Callback, std::vector<TCaseReport>& Reports,
                         int32_t HashType) {
    return Call(kCheckFileHashWExport, Reports, FileName, ExpectedHash, Weight, Callback, HashType);
  }
  int32_t CheckHashesFromFileW(const char16_t* ListFileName, const char16_t* BaseFolder,
                               const TCaseCallback& Callback, std::vector<TCaseReport>& Reports,
                               uint32_t WriteLog) {
    return Call(kCheckHashesFromFileWExport, Reports, ListFileName, BaseFolder, Callback, WriteLog);
  }
  int32_t CheckHashesFromFileExW(const char16_t* ListFileName, const char16_t* BaseFolder,
                                 const TCaseCallback& Callback, std::vector<TCaseReport>& Reports,
                                 uint32_t WriteLog, int32_t Threads) {
    return Call(kCheckHashesFromFileExWExport, Reports, ListFileName, BaseFolder, Callback,
                WriteLog, Threads);
  }

 private:
  template <typename T>
  static TExportArg ArgOf(const T& Value, TExportCall& Made) {
    TExportArg Arg;
    if constexpr (std::is_same_v<T, TCaseCallback>) {
      Arg.Kind = TExportArg::TKind::Callback;
      Made.Callback = &Value;
    } else if constexpr (std::is_pointer_v<T>) {
      Arg.Pointer = Value;
    } else if constexpr (std::is_floating_point_v<T>) {
      Arg.Kind = TExportArg::TKind::Weight;
      Arg.Weight = Value;
    } else {
      static_assert(std::is_integral_v<T> && sizeof(T) == 4, "an argument of a kind no export has");
      Arg.Kind = TExportArg::TKind::Int;
      Arg.Int = static_cast<int32_t>(Value);
    }
    return Arg;
  }
};

// The driver of the DLL that this test program was built for.
TCaseHost& CaseHost();
