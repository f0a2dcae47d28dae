#include "HashTypes.h"

#include "HashMD5.h"
#include "HashSHA1.h"
#include "HashSHA256.h"
#include "HashSHA512.h"

const THashType* FindHashType(int Code) {
  // The boundary's codes are bit values chosen by the host's scripts, not
  // the components' own identifiers, so the table maps them explicitly. It
  // is built on first use, so that no order of static initialisation across
  // units can show it half made.
  static const THashType Rows[] = {
      {1, 16, 32, &THashMD5::ClassInfo()},
      {2, 20, 40, &THashSHA1::ClassInfo()},
      {4, 32, 64, &THashSHA256::ClassInfo()},
      {8, 64, 128, &THashSHA512::ClassInfo()},
  };
  for (const THashType& Row : Rows) {
    if (Row.Code == Code) {
      return &Row;
    }
  }
  return nullptr;
}
