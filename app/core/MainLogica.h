// TMainLogica: what the main window does besides showing itself: the payslip archive folder made
// at start, the start-up deadline pass, and the dashboard's five counts with the captions and
// alerts of its four counters. "Today" is the date of Now() of the clock in force.
#pragma once

#include <functional>
#include <string>

namespace orv {

// The five counts of the dashboard.
struct TConteggiCruscotto {
  int INPS = 0;      // quarters whose contributions are not paid
  int Scadenze = 0;  // open deadlines due within 15 days, overdue ones included
  int Scadute = 0;   // open deadlines already overdue
  int Cedolini = 0;  // active relationships still without this month's payslip
  int Rapporti = 0;  // active fixed-term relationships ending within 30 days
};

// One counter as it shows: its caption, and whether it asks for attention (red) or not (green).
struct TEtichettaCruscotto {
  std::string Caption;
  bool Allerta = false;
};

// The dashboard's four counters; the overdue deadlines show inside the deadlines' counter.
struct TCruscotto {
  TEtichettaCruscotto INPS, Scadenze, Cedolini, Rapporti;
};

// The start-up pass that regenerates the current year's automatic deadlines (and records the
// documents filed before the program kept a record of them). Nothing runs until the outputs
// install the pass, at start-up before the main window is made.
using TControlloScadenze = std::function<void()>;
// Installs the pass (an empty one: none) and answers the one it replaces.
TControlloScadenze RegistraControlloScadenze(TControlloScadenze controllo);

class TMainLogica {
public:
  // Makes "CedoliniPDF" in the program folder with every missing parent; a failure (a file of that
  // name, a folder that cannot be written) is ignored.
  void CreaCartellaCedoliniPDF();
  // Runs the installed deadline pass; its failure passes.
  void ControllaScadenze();
  // Runs the five counts on one query; an engine error passes.
  TConteggiCruscotto Conta();
  // The four counters the counts show.
  static TCruscotto Cruscotto(const TConteggiCruscotto& conteggi);
};

}  // namespace orv
