#include "HashTypes.h"

#include "HashMD5.h"
#include "HashSHA1.h"
#include "HashSHA256.h"
#include "HashSHA512.h"

namespace {

THashType WithClass(int Code, const THashClass& Class) { return {*FindHashTypeRow(Code), &Class}; }

}  // namespace

const THashType* FindHashType(int Code) {
  // The boundary's codes are bit values chosen by the host's scripts, not
  // the components' own identifiers, so the table maps them explicitly. It
  // is built on first use, so that no order of static initialisation across
  // units can show it half made.
  static const THashType Rows[] = {
      WithClass(1, THashMD5::ClassInfo()),     WithClass(2, THashSHA1::ClassInfo()),
      WithClass(4, THashSHA256::ClassInfo()),  WithClass(8, THashSHA512::ClassInfo()),
      WithClass(16, THashSHA384::ClassInfo()),
  };
  for (const THashType& Row : Rows) {
    if (Row.Code == Code) {
      return &Row;
    }
  }
  return nullptr;
}
