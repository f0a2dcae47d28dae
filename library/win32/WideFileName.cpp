/*
 * Derives a report name and an openable path from one argument.
 */
#include "WideFileName.h"

#include "BoundaryText.h"
#include "FullExtendedPath.h"
#include "PathNames.h"

// Given must stay declared first: Name and Path are built from it.
TWideFileName::TWideFileName(const char16_t* FileName)
    : Given(FromWideBoundary(FileName)), Name(NameOfPath(Given)), Path(FullExtendedPath(Given)) {}
