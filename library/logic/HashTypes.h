#pragma once
// The boundary's hash type codes (1 MD5, 2 SHA-1, 4 SHA-256, 8 SHA-512,
// 16 SHA-384) and the component class each one selects.
#include "HashComponent.h"
#include "HashTypeTable.h"

struct THashType : THashTypeRow {
  const THashClass* Class;
};

// The row for Code, or nullptr when Code is not 1, 2, 4, 8 or 16 (the 8-bit
// exports pass it through AnsiExportsHashType first).
const THashType* FindHashType(int Code);
