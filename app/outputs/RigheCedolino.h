// The item rows of the printed payslip, rebuilt from a saved payslip: the calculation stores its
// totals, the terms it priced under and its manual and settlement items, not its lines, so the rows
// of pay, overtime, holidays, absences and the thirteenth month are made again here from those and
// the month's attendance, and priced as the calculation priced its lines
// (app/core/PrezziCedolino.h). The stored sickness and injury amounts are spread over the
// month's events by the weight of their days; maternity and leave get a row per event.
#pragma once

#include <string>
#include <vector>

#include "app/core/DatiCedolino.h"
#include "app/core/PrezziCedolino.h"

namespace orv {

class TfrxReport;

// A saved payslip as the print reads it.
struct TCedolinoSalvato {
  int ID = 0;
  int IDRapporto = 0;
  int Anno = 0;
  int Mese = 0;
  TFigureCedolino Figure;  // the payslip's own columns
  // The relationship's own terms as the payslip was priced under them (it keeps its own
  // superminimum and allowances besides).
  std::string Livello;
  Currency PagaOrariaRapporto, PagaMensileRapporto;
  double OreSettimanali = 0;
  TParametriCedolino Parametri;     // in force on the month's first day
  std::vector<TPresenza> Presenze;  // the month's attendance, by date
  // The month's holidays as the payslip paid them; only their hours and Sunday count are read.
  TFestivitaRetribuite Festivita;
};

// The hours of the payslip priced: ordinary hours at the pay base (under monthly pay the monthly
// pay itself), overtime and holiday work at the month's hourly pay raised by their percentages.
struct TImportiOre {
  Currency PagaOraria;  // the month's hourly pay, as the calculation used it
  Currency Ordinarie, Straord25, Straord40, Straord50, Festive;
};
TImportiOre ImportiOre(const TCedolinoSalvato& cedolino);

// The item rows in print order; every row counts, the template holds the first ten.
class TRigheCedolino {
public:
  static constexpr int kRigheModello = 10;

  explicit TRigheCedolino(const TCedolinoSalvato& cedolino);

  // Sets MV_DESC1 .. MV_TRATT10: the first ten rows, empty texts for the rest of the ten.
  void Imposta(TfrxReport& report) const;
  // The rows the template has no room for.
  int NonStampate() const;

private:
  struct TRiga {
    std::string Descrizione, Quantita, Base, Competenza, Trattenuta;
  };
  void Aggiungi(TRiga riga) { FRighe.push_back(std::move(riga)); }

  void Paga(const TImportiOre& importi);
  void FerieEPermessi(Currency pagaOraria);
  void Malattia();
  void Infortunio();
  void Maternita();
  void Congedo();
  void VociSalvate();

  const TCedolinoSalvato& FCedolino;
  std::vector<TRiga> FRighe;
};

}  // namespace orv
