#include "app/core/VociCedolinoLogica.h"

#include <cmath>

#include "app/core/DM.h"
#include "app/core/LetturaNumeri.h"
#include "platform/os/Format.h"
#include "platform/os/FormatFloat.h"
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
  FVoceIDs.clear();
  std::vector<std::string> voci;
  const auto query = CreaQuery(
      "SELECT ID,CODICE,DESCRIZIONE FROM TIPI_VOCE_PAGA WHERE ATTIVA=True AND AUTOMATICA=False "
      "ORDER BY ORDINE,DESCRIZIONE");
  query->Open();
  for (; !query->Eof(); query->Next()) {
    voci.push_back(query->FieldByName("CODICE")->AsString() + " - " +
                   query->FieldByName("DESCRIZIONE")->AsString());
    FVoceIDs.push_back(query->FieldByName("ID")->AsInteger());
  }
  return voci;
}

int TVociCedolinoLogica::IDTipo(int indice) const {
  return indice >= 0 && indice < static_cast<int>(FVoceIDs.size()) ? FVoceIDs[indice] : 0;
}

std::string TVociCedolinoLogica::AliquotaTipo(int indice) const {
  const auto query = CreaQuery("SELECT ALIQUOTA FROM TIPI_VOCE_PAGA WHERE ID=:ID");
  query->ParamByName("ID").SetAsInteger(IDTipo(indice));
  query->Open();
  return FormatFloat("0.00", query->Eof() ? 0.0 : query->FieldByName("ALIQUOTA")->AsFloat());
}

std::vector<std::vector<std::string>> TVociCedolinoLogica::CaricaVoci() const {
  const auto query = CreaQuery(
      "SELECT ID,CODICE,DESCRIZIONE,QUANTITA,BASE,IMPORTO,TIPO FROM VOCI_CEDOLINO "
      "WHERE IDRAPPORTO=:R AND ANNO=:A AND MESE=:M AND MANUALE=True ORDER BY ORDINE,ID");
  query->ParamByName("R").SetAsInteger(FIDRapporto);
  query->ParamByName("A").SetAsInteger(FAnno);
  query->ParamByName("M").SetAsInteger(FMese);
  query->Open();
  std::vector<std::vector<std::string>> righe;
  for (; !query->Eof(); query->Next()) {
    righe.push_back({query->FieldByName("ID")->AsString(),
                     query->FieldByName("CODICE")->AsString(),
                     query->FieldByName("DESCRIZIONE")->AsString(),
                     FormatFloat("0.00", query->FieldByName("QUANTITA")->AsFloat()),
                     FormatFloat("0.00", query->FieldByName("BASE")->AsCurrency()),
                     FormatFloat("0.00", query->FieldByName("IMPORTO")->AsCurrency()),
                     query->FieldByName("TIPO")->AsString()});
  }
  return righe;
}

double TVociCedolinoLogica::ImportoVoce(double quantita, double base, double aliquota,
                                        double importo) {
  if (importo == 0 && base != 0) importo = (aliquota / 100 + 1) * (base * quantita);
  // The kind of an item (earning or deduction) is its type's, never the amount's sign.
  return std::fabs(RoundToCurrency(importo));
}

bool TVociCedolinoLogica::Aggiungi(int indice, const TVoceManualeDati& dati) const {
  const int idTipo = IDTipo(indice);
  if (idTipo == 0) return false;
  TCampoNumero campoQuantita = CampoQuantita("Quantità", 0, 9999);
  campoQuantita.SeVuoto = 1;
  const double quantita = Leggi(dati.Quantita, campoQuantita, "edQta");
  const double base = Leggi(dati.Base, CampoImportoConSegno("Base"), "edBase");
  const double aliquota = Leggi(dati.Aliquota, CampoQuantita("Aliquota", -100, 1000), "edAliq");
  const double importo = ImportoVoce(quantita, base, aliquota,
                                     Leggi(dati.Importo, CampoImportoConSegno("Importo"), "edImporto"));

  const auto tipo = CreaQuery(
      "SELECT CODICE,DESCRIZIONE,TIPO,ORDINE,IMPONIBILE_INPS,INCIDE_FERIE,INCIDE_13,INCIDE_TFR "
      "FROM TIPI_VOCE_PAGA WHERE ID=:ID");
  tipo->ParamByName("ID").SetAsInteger(idTipo);
  tipo->Open();
  // A type deleted since the list was read has nothing to give the item.
  if (tipo->Eof()) return false;

  const auto inserisci = CreaQuery(
      "INSERT INTO VOCI_CEDOLINO (IDCEDOLINO,IDRAPPORTO,ANNO,MESE,ORDINE,CODICE,DESCRIZIONE,"
      "QUANTITA,BASE,ALIQUOTA,IMPORTO,TIPO,MANUALE,IMPONIBILE_INPS,INCIDE_FERIE,INCIDE_13,"
      "INCIDE_TFR) VALUES (0,:R,:A,:M,:O,:C,:D,:Q,:B,:AL,:I,:T,True,:INPS,:FER,:I13,:TFR)");
  inserisci->ParamByName("R").SetAsInteger(FIDRapporto);
  inserisci->ParamByName("A").SetAsInteger(FAnno);
  inserisci->ParamByName("M").SetAsInteger(FMese);
  inserisci->ParamByName("O").SetAsInteger(tipo->FieldByName("ORDINE")->AsInteger());
  inserisci->ParamByName("C").SetAsString(tipo->FieldByName("CODICE")->AsString());
  inserisci->ParamByName("D").SetAsString(tipo->FieldByName("DESCRIZIONE")->AsString());
  inserisci->ParamByName("Q").SetAsFloat(quantita);
  inserisci->ParamByName("B").SetAsCurrency(Currency::FromDouble(base));
  inserisci->ParamByName("AL").SetAsFloat(aliquota);
  inserisci->ParamByName("I").SetAsCurrency(Currency::FromDouble(importo));
  inserisci->ParamByName("T").SetAsString(tipo->FieldByName("TIPO")->AsString());
  inserisci->ParamByName("INPS").SetAsBoolean(tipo->FieldByName("IMPONIBILE_INPS")->AsBoolean());
  inserisci->ParamByName("FER").SetAsBoolean(tipo->FieldByName("INCIDE_FERIE")->AsBoolean());
  inserisci->ParamByName("I13").SetAsBoolean(tipo->FieldByName("INCIDE_13")->AsBoolean());
  inserisci->ParamByName("TFR").SetAsBoolean(tipo->FieldByName("INCIDE_TFR")->AsBoolean());
  inserisci->ExecSQL();
  return true;
}

bool TVociCedolinoLogica::Elimina(const std::string& testoID) const {
  const int id = StrToIntDef(Trim(testoID), 0);
  if (id == 0) return false;
  if (!ConfirmDelete("Eliminare la voce selezionata?")) return false;
  const auto elimina = CreaQuery("DELETE FROM VOCI_CEDOLINO WHERE ID=:ID AND MANUALE=True");
  elimina->ParamByName("ID").SetAsInteger(id);
  elimina->ExecSQL();
  return true;
}

}  // namespace orv
