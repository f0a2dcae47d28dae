#pragma once
// The user's regional settings that the verification log's time stamp uses.
#include <string>

#include "LogLines.h"

struct TRegionalSettings {
  std::u16string ShortDatePattern;  // applied with GetDateFormatW
  TTimeSettings Time;
};

// The settings of the user's default locale as they stood when first asked
// for; later changes of the locale in the same process are not seen.
const TRegionalSettings& RegionalSettings();
