/*
 * Builds answers for scene callbacks: one declines a single numbered call, one declines every
 * call.
 */
#include "CaseTables.h"

TSceneAnswer StopAtReport(std::size_t Number) {
  return [Number](const TCaseReport&, std::size_t Call, const TAnswerScene&) {
    return Call != Number;
  };
}

TSceneAnswer AlwaysStop() {
  return [](const TCaseReport&, std::size_t, const TAnswerScene&) { return false; };
}
