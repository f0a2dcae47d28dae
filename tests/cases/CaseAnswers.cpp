/*
 * Builds two ready callback answers: stop at one numbered report, counted from 1, or at every
 * report.
 */
#include "CaseTables.h"

TFolderAnswer StopAtReport(std::size_t Number) {
  return
      [Number](const TCaseReport&, std::size_t Call, const TCaseFolder&) { return Call != Number; };
}

TFolderAnswer AlwaysStop() {
  return [](const TCaseReport&, std::size_t, const TCaseFolder&) { return false; };
}
