#include "LocaleSettings.h"

#include "WinApi.h"

namespace {

std::u16string LocaleText(LCTYPE Item, const char16_t* Fallback) {
  wchar_t Buffer[96];
  const int Length = GetLocaleInfoW(LOCALE_USER_DEFAULT, Item, Buffer, 96);
  if (Length <= 1) {
    return Fallback;
  }
  return std::u16string(reinterpret_cast<const char16_t*>(Buffer),
                        static_cast<std::size_t>(Length - 1));
}

bool LocaleFlag(LCTYPE Item, bool Fallback) {
  const std::u16string Value = LocaleText(Item, Fallback ? u"1" : u"0");
  return Value != u"0";
}

TRegionalSettings ReadRegionalSettings() {
  TRegionalSettings Settings;
  Settings.ShortDatePattern = LocaleText(LOCALE_SSHORTDATE, u"M/d/yyyy");
  Settings.Time.Separator = LocaleText(LOCALE_STIME, u":");
  Settings.Time.LeadingZero = LocaleFlag(LOCALE_ITLZERO, false);
  // LOCALE_ITIME: 0 for the 12-hour clock, 1 for 24 hours.
  Settings.Time.TwelveHour = !LocaleFlag(LOCALE_ITIME, true);
  // LOCALE_ITIMEMARKPOSN: 0 puts the designator after the time, 1 before.
  Settings.Time.DesignatorFirst = LocaleFlag(LOCALE_ITIMEMARKPOSN, false);
  Settings.Time.AM = LocaleText(LOCALE_S1159, u"");
  Settings.Time.PM = LocaleText(LOCALE_S2359, u"");
  return Settings;
}

}  // namespace

// Read on first use rather than when the library is loaded: the entry point
// must do no work of its own, and the loader lock is held there. Under the
// same locale the two moments give the same settings.
const TRegionalSettings& RegionalSettings() {
  static const TRegionalSettings Settings = ReadRegionalSettings();
  return Settings;
}
