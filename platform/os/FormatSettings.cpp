/*
 * Keeps the one set of format settings that FormatSettings() hands out, and builds the Italian set
 * it starts with. TScopedFormatSettings copies the set in force, overwrites it and writes the copy
 * back on destruction.
 */
#include "platform/os/FormatSettings.h"

namespace orv {

namespace {

// The settings in force; Italian until a test installs others.
TFormatSettings& CurrentSettings() {
  // Built on the first call, so code that runs during static initialization can already use it.
  static TFormatSettings settings = TFormatSettings::Italian();
  return settings;
}

}  // namespace

TFormatSettings TFormatSettings::Italian() {
  TFormatSettings s;
  s.DecimalSeparator = ',';
  s.ThousandSeparator = '.';
  s.CurrencyString = "\u20AC";
  s.CurrencyFormat = 3;
  s.NegCurrFormat = 8;
  s.CurrencyDecimals = 2;
  s.DateSeparator = '/';
  s.TimeSeparator = ':';
  s.ShortDateFormat = "dd/MM/yyyy";
  s.LongDateFormat = "dddd d MMMM yyyy";
  s.ShortTimeFormat = "HH:mm";
  s.LongTimeFormat = "HH:mm:ss";
  s.TimeAMString = "AM";
  s.TimePMString = "PM";
  s.ShortMonthNames = {"gen", "feb", "mar", "apr", "mag", "giu",
                       "lug", "ago", "set", "ott", "nov", "dic"};
  s.LongMonthNames = {"gennaio", "febbraio", "marzo",     "aprile",  "maggio",   "giugno",
                      "luglio",  "agosto",   "settembre", "ottobre", "novembre", "dicembre"};
  s.ShortDayNames = {"dom", "lun", "mar", "mer", "gio", "ven", "sab"};
  s.LongDayNames = {"domenica", "luned\u00EC", "marted\u00EC", "mercoled\u00EC",
                    "gioved\u00EC", "venerd\u00EC", "sabato"};
  s.TwoDigitYearCenturyWindow = 50;
  return s;
}

// The reference is to the live object: a caller that keeps it sees every later change of settings.
const TFormatSettings& FormatSettings() { return CurrentSettings(); }

TScopedFormatSettings::TScopedFormatSettings(const TFormatSettings& settings)
    : saved_(CurrentSettings()) {
  CurrentSettings() = settings;
}

// Nested scopes must end in reverse order of creation, or an older copy would overwrite the wrong
// settings.
TScopedFormatSettings::~TScopedFormatSettings() { CurrentSettings() = std::move(saved_); }

}  // namespace orv
