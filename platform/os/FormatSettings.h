// The format settings: the conventions of number, money, date and time text. The program uses the
// Italian ones and never takes them from the environment; tests may install others for a while
// with TScopedFormatSettings. Texts are UTF-8.
#pragma once

#include <array>
#include <string>

namespace orv {

struct TFormatSettings {
  char DecimalSeparator = ',';
  char ThousandSeparator = '.';
  std::string CurrencyString;    // the money symbol
  int CurrencyFormat = 3;        // 0 "€1", 1 "1€", 2 "€ 1", 3 "1 €"
  int NegCurrFormat = 8;         // the platform's 16 negative money forms; 8 is "-1 €"
  int CurrencyDecimals = 2;
  char DateSeparator = '/';
  char TimeSeparator = ':';
  std::string ShortDateFormat;   // "dd/MM/yyyy"
  std::string LongDateFormat;    // "dddd d MMMM yyyy"
  std::string ShortTimeFormat;   // "HH:mm"
  std::string LongTimeFormat;    // "HH:mm:ss"
  std::string TimeAMString;
  std::string TimePMString;
  std::array<std::string, 12> ShortMonthNames;  // [0] is January
  std::array<std::string, 12> LongMonthNames;
  std::array<std::string, 7> ShortDayNames;     // [0] is Sunday
  std::array<std::string, 7> LongDayNames;
  int TwoDigitYearCenturyWindow = 50;

  static TFormatSettings Italian();
};

// The settings in force.
const TFormatSettings& FormatSettings();

// Installs other settings until it goes out of scope. For single-threaded tests only: the settings
// are read without a lock.
class TScopedFormatSettings {
public:
  explicit TScopedFormatSettings(const TFormatSettings& settings);
  ~TScopedFormatSettings();
  TScopedFormatSettings(const TScopedFormatSettings&) = delete;
  TScopedFormatSettings& operator=(const TScopedFormatSettings&) = delete;

private:
  TFormatSettings saved_;
};

}  // namespace orv
