#pragma once
// The library's failure without a result code, as a unit inside the library
// throws it on its way to the export's boundary.
#include <functional>
#include <optional>

#include "FailureCodes.h"

// The ELibraryFailure that Call threw, or nothing when it returned.
inline std::optional<ELibraryFailure> FailureOf(const std::function<void()>& Call) {
  try {
    Call();
  } catch (const ELibraryFailure& Failure) {
    return Failure;
  }
  return std::nullopt;
}
