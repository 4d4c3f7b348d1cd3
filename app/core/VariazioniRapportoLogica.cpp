#include "app/core/VariazioniRapportoLogica.h"

#include "app/core/ColonneRiga.h"
#include "app/core/ConvenzioniStampa.h"
#include "app/core/DM.h"
#include "app/core/SqlRapporti.h"
#include "app/core/TerminiPaga.h"
#include "engine/components/OrvQuery.h"
#include "platform/os/DateTime.h"
#include "platform/os/Exception.h"
#include "platform/os/FileSystem.h"
#include "platform/os/NumberText.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/Trim.h"
#include "platform/report/Report.h"
#include "platform/ui/DialogService.h"

namespace orv {

namespace {

const char* const kStorico =
    "SELECT ID,DATA_DECORRENZA,TIPO_VARIAZIONE,LIVELLO_NEW,MANSIONE_NEW,ORE_NEW,PAGA_MENSILE_NEW,"
    "PAGA_ORARIA_NEW,NOTE FROM STORICO_RAPPORTO WHERE IDRAPPORTO=:ID ORDER BY DATA_DECORRENZA DESC,"
    "ID DESC";

const char* const kRapporto = "SELECT * FROM RAPPORTI_LAVORO WHERE ID=:ID";

const char* const kInserisciStorico =
    "INSERT INTO STORICO_RAPPORTO (IDRAPPORTO,DATA_DECORRENZA,TIPO_VARIAZIONE,LIVELLO_PRE,"
    "LIVELLO_NEW,MANSIONE_PRE,MANSIONE_NEW,ORE_PRE,ORE_NEW,GIORNI_PRE,GIORNI_NEW,PAGA_ORARIA_PRE,"
    "PAGA_ORARIA_NEW,PAGA_MENSILE_PRE,PAGA_MENSILE_NEW,SUPER_PRE,SUPER_NEW,IND_PRE,IND_NEW,CONV_PRE,"
    "CONV_NEW,TEMPO_DET_PRE,TEMPO_DET_NEW,DATA_TERMINE_PRE,DATA_TERMINE_NEW,NOTE,DATA_REGISTRAZIONE) "
    "VALUES (:ID,:D,:T,:LP,:LN,:MP,:MN,:OP,:ON,:GP,:GN,:POP,:PON,:PMP,:PMN,:SP,:SN,:IP,:IN,:CP,:CN,"
    ":TDP,:TDN,:DTP,:DTN,:N,:DR)";

const char* const kAggiornaRapporto =
    "UPDATE RAPPORTI_LAVORO SET LIVELLO=:LN,MANSIONE=:MN,ORE_SETTIMANALI=:ON,GIORNI_SETTIMANALI=:GN,"
    "PAGA_ORARIA=:PON,PAGA_MENSILE=:PMN,SUPERMINIMO=:SN,ALTRE_INDENNITA=:IN,CONVIVENTE=:CN,"
    "TEMPO_DETERMINATO=:TDN,DATA_TERMINE=:DTN WHERE ID=:ID";

const char* const kLettera =
    "SELECT R.*,D.COGNOME AS DC,D.NOME AS DN,D.CODICEFISCALE AS DCF,D.INDIRIZZO AS DIND,D.CAP AS "
    "DCAP,D.COMUNE AS COMUNE_DAT,D.PROVINCIA AS DPROV,D.TELEFONO AS DTEL,D.EMAIL AS DEMAIL,"
    "L.COGNOME AS LC,L.NOME AS LN,L.CODICEFISCALE AS LCF,L.INDIRIZZO AS LIND,L.CAP AS LCAP,"
    "L.COMUNE AS LCOM,L.PROVINCIA AS LPROV,L.TELEFONO AS LTEL,L.EMAIL AS LEMAIL FROM "
    "RAPPORTI_LAVORO R INNER JOIN DATORI D ON D.ID=R.IDDATORE INNER JOIN DOMESTICI L ON "
    "L.ID=R.IDDOMESTICO WHERE R.ID=:ID";

const char* const kLavoratore =
    "SELECT L.COGNOME,L.NOME FROM RAPPORTI_LAVORO R INNER JOIN DOMESTICI L ON "
    "L.ID=R.IDDOMESTICO WHERE R.ID=:ID";

// The stored value as it is, NULL staying NULL.
void Copia(TParam& parametro, const TField& campo) {
  if (campo.IsNull()) {
    parametro.SetDataType(campo.DataType());
    parametro.Clear();
  } else {
    parametro.SetValue(campo.AsVariant());
  }
}

std::unique_ptr<TOrvQuery> ApriRapporto(const char* sql, int idRapporto) {
  auto query = CreaQuery(sql);
  query->ParamByName("ID").SetAsInteger(idRapporto);
  query->Open();
  return query;
}

}  // namespace

const std::vector<std::string>& TVariazioniRapportoLogica::TipiVariazione() {
  static const std::vector<std::string> tipi{
      "Proroga",          "Trasformazione rapporto", "Variazione livello/mansione",
      "Variazione orario", "Variazione retribuzione", "Variazione convivenza",
      "Altra variazione"};
  return tipi;
}

TVariazioniRapportoLogica::TVariazioniRapportoLogica() : qryStorico(CreaQuery(kStorico)) {
  dsStorico.SetDataSet(qryStorico.get());
  CaricaRapporti();
}

TVariazioniRapportoLogica::~TVariazioniRapportoLogica() = default;

void TVariazioniRapportoLogica::CaricaRapporti() {
  CaricaElenco(FRapporti, TSceltaRapporti::Tutti);
}

void TVariazioniRapportoLogica::MostraRapporto(int idRapporto, TVariazioneDati& dati) const {
  if (idRapporto == 0) return;
  const auto query = ApriRapporto(kRapporto, idRapporto);
  if (query->Eof()) return;
  dati.Livello = ColonnaTesto(*query, "LIVELLO");
  dati.Mansione = ColonnaTesto(*query, "MANSIONE");
  dati.Ore = ColonnaTesto(*query, "ORE_SETTIMANALI");
  dati.Giorni = ColonnaTesto(*query, "GIORNI_SETTIMANALI");
  dati.PagaOra = ColonnaTesto(*query, "PAGA_ORARIA");
  dati.PagaMese = ColonnaTesto(*query, "PAGA_MENSILE");
  dati.Super = ColonnaTesto(*query, "SUPERMINIMO");
  dati.Ind = ColonnaTesto(*query, "ALTRE_INDENNITA");
  dati.Convivente = query->FieldByName("CONVIVENTE")->AsBoolean();
  dati.TempoDeterminato = query->FieldByName("TEMPO_DETERMINATO")->AsBoolean();
  const TField* termine = query->FieldByName("DATA_TERMINE");
  dati.Termine = termine->IsNull() ? std::string() : DateToStr(termine->AsDateTime());
}

void TVariazioniRapportoLogica::CaricaStorico(int idRapporto) {
  qryStorico->Close();
  qryStorico->ParamByName("ID").SetAsInteger(idRapporto);
  qryStorico->Open();
}

bool TVariazioniRapportoLogica::Registra(int idRapporto, const TVariazioneDati& dati) {
  if (idRapporto == 0) return false;
  TDateTime decorrenza = 0, termine = 0;
  if (!TryStrToDate(Trim(dati.Decorrenza), decorrenza)) {
    DialogService().ShowMessage("Inserire una data valida.");
    return false;
  }
  const bool termineValido = TryStrToDate(Trim(dati.Termine), termine);
  if (dati.TempoDeterminato && !termineValido) {
    DialogService().ShowMessage("Per il tempo determinato indicare la data termine.");
    return false;
  }
  const TTerminiPaga paga =
      LeggiTerminiPaga({dati.Ore, dati.Giorni, dati.PagaOra, dati.PagaMese, dati.Super, dati.Ind});
  const auto prima = ApriRapporto(kRapporto, idRapporto);
  if (prima->Eof()) return false;
  auto campo = [&](const char* nome) -> const TField& { return *prima->FieldByName(nome); };

  // The history row and the terms it applies go together or not at all.
  TTransazione transazione(DM().OrvDatabase1);
  const auto storico = CreaQuery(kInserisciStorico);
  const auto rapporto = CreaQuery(kAggiornaRapporto);
  for (TOrvQuery* query : {storico.get(), rapporto.get()}) {
    auto p = [&](const char* nome) -> TParam& { return query->ParamByName(nome); };
    p("ID").SetAsInteger(idRapporto);
    p("LN").SetAsString(dati.Livello);
    p("MN").SetAsString(dati.Mansione);
    p("ON").SetAsFloat(paga.Ore);
    p("GN").SetAsInteger(paga.Giorni);
    p("PON").SetAsCurrency(paga.PagaOra);
    p("PMN").SetAsCurrency(paga.PagaMese);
    p("SN").SetAsCurrency(paga.Super);
    p("IN").SetAsCurrency(paga.Ind);
    p("CN").SetAsBoolean(dati.Convivente);
    p("TDN").SetAsBoolean(dati.TempoDeterminato);
    if (termineValido) {
      p("DTN").SetAsDate(termine);
    } else {
      p("DTN").SetDataType(ftDate);
      p("DTN").Clear();
    }
  }
  auto p = [&](const char* nome) -> TParam& { return storico->ParamByName(nome); };
  p("D").SetAsDate(decorrenza);
  p("T").SetAsString(dati.Tipo);
  p("N").SetAsString(dati.Note);
  p("DR").SetAsDate(DateOf(Now()));
  for (const auto& [parametro, colonna] : std::initializer_list<std::pair<const char*, const char*>>{
           {"LP", "LIVELLO"}, {"MP", "MANSIONE"}, {"OP", "ORE_SETTIMANALI"},
           {"GP", "GIORNI_SETTIMANALI"}, {"POP", "PAGA_ORARIA"}, {"PMP", "PAGA_MENSILE"},
           {"SP", "SUPERMINIMO"}, {"IP", "ALTRE_INDENNITA"}, {"CP", "CONVIVENTE"},
           {"TDP", "TEMPO_DETERMINATO"}, {"DTP", "DATA_TERMINE"}})
    Copia(p(parametro), campo(colonna));
  storico->ExecSQL();
  rapporto->ExecSQL();
  transazione.Commit();

  CaricaStorico(idRapporto);
  DialogService().ShowMessage("Variazione registrata e rapporto aggiornato.");
  return true;
}

std::unique_ptr<TfrxReport> TVariazioniRapportoLogica::PreparaReport(
    int idRapporto, const TVariazioneDati& dati) const {
  if (idRapporto == 0) return nullptr;
  const std::string modello = ModelloDisponibile("VariazioneRapporto.fr3", kModelloNonTrovato);
  if (modello.empty()) return nullptr;
  const auto riga = ApriRapporto(kLettera, idRapporto);
  if (riga->Eof()) return nullptr;
  auto testo = [&](const char* campo) { return ColonnaTesto(*riga, campo); };

  auto report = CaricaModello(modello);
  for (const auto& [nome, valore] : std::initializer_list<std::pair<const char*, std::string>>{
           {"DATORE", Trim(testo("DC") + " " + testo("DN"))},
           {"DATORE_CF", testo("DCF")},
           {"DATORE_INDIRIZZO", testo("DIND")},
           {"DATORE_CAP", testo("DCAP")},
           {"DATORE_COMUNE", testo("COMUNE_DAT")},
           {"DATORE_PROVINCIA", testo("DPROV")},
           {"DATORE_TELEFONO", testo("DTEL")},
           {"DATORE_EMAIL", testo("DEMAIL")},
           {"LAVORATORE", Trim(testo("LC") + " " + testo("LN"))},
           {"LAVORATORE_CF", testo("LCF")},
           {"LAVORATORE_INDIRIZZO", testo("LIND")},
           {"LAVORATORE_CAP", testo("LCAP")},
           {"LAVORATORE_COMUNE", testo("LCOM")},
           {"LAVORATORE_PROVINCIA", testo("LPROV")},
           {"LAVORATORE_TELEFONO", testo("LTEL")},
           {"LAVORATORE_EMAIL", testo("LEMAIL")},
           {"COMUNE", testo("COMUNE_DAT")},
           {"DATA_DECORRENZA", dati.Decorrenza},
           {"TIPO_VARIAZIONE", dati.Tipo},
           {"LIVELLO", dati.Livello},
           {"MANSIONE", dati.Mansione},
           {"ORE", dati.Ore},
           {"GIORNI", dati.Giorni},
           {"PAGA_ORARIA", dati.PagaOra},
           {"PAGA_MENSILE", dati.PagaMese},
           {"SUPERMINIMO", dati.Super},
           {"ALTRE_INDENNITA", dati.Ind},
           {"CONVIVENZA", dati.Convivente ? "convivente" : "non convivente"},
           {"DURATA", dati.TempoDeterminato ? "tempo determinato" : "tempo indeterminato"},
           {"DATA_TERMINE", dati.Termine},
           {"NOTE", dati.Note},
           {"DATA_STAMPA", DateToStr(DateOf(Now()))}})
    ImpostaVariabileReport(*report, nome, valore);
  return report;
}

void TVariazioniRapportoLogica::Anteprima(int idRapporto, const TVariazioneDati& dati) const {
  if (const auto report = PreparaReport(idRapporto, dati)) report->ShowReport(true);
}

void TVariazioniRapportoLogica::SalvaPDF(int idRapporto, const TVariazioneDati& dati) const {
  const auto report = PreparaReport(idRapporto, dati);
  if (!report) return;
  const std::string cartella = CartellaVariazioni(idRapporto, dati.Decorrenza);
  if (cartella.empty()) {
    DialogService().ShowMessage("Impossibile determinare la cartella di archiviazione.");
    return;
  }
  if (!FileSystem().DirectoryExists(cartella)) {
    try {
      FileSystem().ForceDirectories(cartella);
    } catch (const Exception&) {
      DialogService().ShowMessage("Impossibile creare la cartella:\n" + cartella);
      return;
    }
  }
  // Two saves in one second give one name: the second replaces the first.
  const std::string file =
      cartella + "/Variazione_" + FormatDateTime("yyyymmdd_hhnnss", Now()) + ".pdf";
  if (EsportaPDF(*report, file))
    DialogService().ShowMessage("PDF salvato in:\n" + file);
  else
    DialogService().ShowMessage(
        "Il PDF non e' stato creato. Verificare i permessi della cartella:\n" + cartella);
}

std::string TVariazioniRapportoLogica::CartellaVariazioni(int idRapporto,
                                                          const std::string& decorrenza) const {
  TDateTime riferimento = 0;
  if (!TryStrToDate(Trim(decorrenza), riferimento)) riferimento = Now();
  const auto lavoratore = ApriRapporto(kLavoratore, idRapporto);
  if (lavoratore->Eof()) return "";
  const std::string cartella = ProgramFolder() + "DocumentiVariazioni/" +
                               FormatDateTime("yyyy", riferimento) + "/" +
                               PulisciNomeFascicolo(ColonnaTesto(*lavoratore, "COGNOME") + "_" +
                                                    ColonnaTesto(*lavoratore, "NOME"));
  try {
    FileSystem().ForceDirectories(cartella);
  } catch (const Exception&) {
    // The save tries again and says so when it cannot.
  }
  return cartella;
}


}  // namespace orv
