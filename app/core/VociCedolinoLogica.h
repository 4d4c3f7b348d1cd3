// The manual items of one relationship's payslip of one month: bonuses, refunds, deductions and
// the like that the calculation does not make by itself. Each is a VOCI_CEDOLINO row with MANUALE
// True, keyed by relationship, year and month, whose code, description, kind, order and flags
// come from the chosen item type; IDCEDOLINO stays 0 until the payslip's save links the month's
// items to it. Adding and deleting are one statement each, without a transaction.
#pragma once

#include <string>
#include <vector>

namespace orv {

// An item as typed in the form's edits.
struct TVoceManualeDati {
  std::string Quantita;
  std::string Base;
  std::string Aliquota;
  std::string Importo;

  bool operator==(const TVoceManualeDati&) const = default;
};

class TVociCedolinoLogica {
public:
  TVociCedolinoLogica(int mese, int anno, int idRapporto);

  // "Voci manuali cedolino - <month>/<year>".
  std::string Titolo() const;

  // Reads the item types a user may add (active, not automatic) by order and description;
  // answers their texts "CODE - Description" and keeps their IDs index for index.
  std::vector<std::string> CaricaTipiVoce();
  // The rate of the type at `indice` as the form shows it ("10,00"); "0,00" when the type is gone.
  std::string AliquotaTipo(int indice) const;

  // The month's manual items by order and ID, each as the grid's texts: ID, code, description,
  // quantity, base, amount (numbers with two decimals) and kind.
  std::vector<std::vector<std::string>> CaricaVoci() const;

  // Stores an item of the type at `indice` from the typed texts, read by the numbers' reader
  // (app/core/LetturaNumeri.h): quantity (1 when empty, 0 to 9.999), base and amount (signed
  // money, 0 when empty) and rate (-100 to 1.000, 0 when empty); a refused one raises
  // ENumeroNonValido naming its edit. An amount of 0 with a base is worked out by ImportoVoce.
  // Answers False, storing nothing, when no type is chosen or the type is gone.
  bool Aggiungi(int indice, const TVoceManualeDati& dati) const;
  // Deletes the manual item whose ID the text holds, once the user confirms. An ID that is no
  // number or is 0 (the header, an empty row) does nothing. Answers whether the user confirmed.
  bool Elimina(const std::string& testoID) const;

  // The amount stored for an item: the typed amount, or when that is 0 and the base is not,
  // (rate / 100 + 1) x (base x quantity); rounded to four decimals (halves to even), without sign.
  static double ImportoVoce(double quantita, double base, double aliquota, double importo);

private:
  int IDTipo(int indice) const;

  int FMese;
  int FAnno;
  int FIDRapporto;
  std::vector<int> FVoceIDs;  // the item types' IDs, index for index with CaricaTipiVoce's texts
};

}  // namespace orv
