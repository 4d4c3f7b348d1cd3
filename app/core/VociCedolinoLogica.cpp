/*
 * Lists, adds and deletes the items a user enters by hand on one month's payslip. The form first
 * calls CaricaTipiVoce, which fills FVoceIDs; from then on a type is named by its position in that
 * list, and IDTipo turns the position into a database ID. Aggiungi reads the typed texts, lets
 * ImportoVoce settle the amount and inserts the row; CaricaVoci reads the rows back for the grid.
 */
#include "app/core/VociCedolinoLogica.h"

#include <cmath>

#include "app/core/ColonneRiga.h"
#include "app/core/SqlCedolini.h"
#include "app/core/LetturaNumeri.h"
#include "platform/os/Format.h"
#include "platform/os/NumberText.h"
#include "platform/os/Trim.h"
#include "platform/ui/DialogService.h"

namespace orv {

TVociCedolinoLogica::TVociCedolinoLogica(int mese, int anno, int idRapporto)
    : FMese(mese), FAnno(anno), FIDRapporto(idRapporto) {}

std::string TVociCedolinoLogica::Titolo() const {
  return Format("Voci manuali cedolino - %d/%d", {FMese, FAnno});
}

std::vector<std::string> TVociCedolinoLogica::CaricaTipiVoce() {
  // Emptied first, so that a second call does not leave old IDs in front and shift every position.
  FVoceIDs.clear();
  std::vector<std::string> voci;
  const auto query = ApriTipiVoceManuali();
  for (; !query->Eof(); query->Next()) {
    voci.push_back(query->FieldByName("CODICE")->AsString() + " - " +
                   query->FieldByName("DESCRIZIONE")->AsString());
    FVoceIDs.push_back(query->FieldByName("ID")->AsInteger());
  }
  return voci;
}

int TVociCedolinoLogica::IDTipo(int indice) const {
  // A position outside the list, such as -1 for no choice, gives 0, which Aggiungi takes as no
  // type.
  return indice >= 0 && indice < static_cast<int>(FVoceIDs.size()) ? FVoceIDs[indice] : 0;
}

std::string TVociCedolinoLogica::AliquotaTipo(int indice) const {
  const auto query = ApriAliquotaTipoVoce(IDTipo(indice));
  return TestoQuantita(query->Eof() ? 0.0 : query->FieldByName("ALIQUOTA")->AsFloat());
}

std::vector<std::vector<std::string>> TVociCedolinoLogica::CaricaVoci() const {
  const auto query = ApriVociManuali(FIDRapporto, FAnno, FMese);
  std::vector<std::vector<std::string>> righe;
  for (; !query->Eof(); query->Next()) {
    // The ID comes first because Elimina needs it back as text.
    righe.push_back({query->FieldByName("ID")->AsString(),
                     query->FieldByName("CODICE")->AsString(),
                     query->FieldByName("DESCRIZIONE")->AsString(),
                     TestoQuantita(query->FieldByName("QUANTITA")->AsFloat()),
                     TestoImporto(query->FieldByName("BASE")->AsCurrency()),
                     TestoImporto(query->FieldByName("IMPORTO")->AsCurrency()),
                     query->FieldByName("TIPO")->AsString()});
  }
  return righe;
}

double TVociCedolinoLogica::ImportoVoce(double quantita, double base, double aliquota,
                                        double importo) {
  // With quantity 8, base 10 and rate 25 this gives 1.25 x 80 = 100; a typed amount other than 0
  // skips the formula.
  if (importo == 0 && base != 0) importo = (aliquota / 100 + 1) * (base * quantita);
  // The kind of an item (earning or deduction) is its type's, never the amount's sign.
  return std::fabs(RoundToCurrency(importo));
}

bool TVociCedolinoLogica::Aggiungi(int indice, const TVoceManualeDati& dati) const {
  const int idTipo = IDTipo(indice);
  if (idTipo == 0) return false;
  TCampoNumero campoQuantita = CampoQuantita("Quantità", 0, 9999);
  // An empty quantity counts as 1, so a base typed alone is the amount itself; 0 would cancel it.
  campoQuantita.SeVuoto = 1;
  const double quantita = Leggi(dati.Quantita, campoQuantita, "edQta");
  const double base = Leggi(dati.Base, CampoImportoConSegno("Base"), "edBase");
  const double aliquota = Leggi(dati.Aliquota, CampoQuantita("Aliquota", -100, 1000), "edAliq");
  const double importo = ImportoVoce(quantita, base, aliquota,
                                     Leggi(dati.Importo, CampoImportoConSegno("Importo"), "edImporto"));

  const auto tipo = ApriTipoVoce(idTipo);
  // A type deleted since the list was read has nothing to give the item.
  if (tipo->Eof()) return false;
  InserisciVoceManuale(FIDRapporto, FAnno, FMese, *tipo, quantita, Currency::FromDouble(base), aliquota,
                       Currency::FromDouble(importo));
  return true;
}

bool TVociCedolinoLogica::Elimina(const std::string& testoID) const {
  // Text that is no number becomes 0, and the question is not asked.
  const int id = StrToIntDef(Trim(testoID), 0);
  if (id == 0) return false;
  if (!ConfirmDelete("Eliminare la voce selezionata?")) return false;
  EliminaVoceManuale(id);
  return true;
}

}  // namespace orv
