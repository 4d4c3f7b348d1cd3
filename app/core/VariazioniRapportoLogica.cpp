/*
 * Fills the form with a relationship's current terms, records a change typed over them and
 * produces the change letter. Recording and printing both start from the form's texts and pass the
 * numbers through LeggiTerminiPaga, which raises on a refused one before anything is stored or
 * filed. Recording runs its checks in turn, hands the terms to RegistraVariazione and then reloads
 * the history that dsStorico serves from qryStorico. Preview and PDF share PreparaReport, which
 * works on the terms as shown, whether or not they have been recorded.
 */
#include "app/core/VariazioniRapportoLogica.h"

#include <tuple>

#include "app/core/ColonneRiga.h"
#include "app/core/ControlliPaga.h"
#include "app/core/ConvenzioniStampa.h"
#include "app/core/LetturaDate.h"
#include "app/core/LetturaTesti.h"
#include "app/core/SqlRapporti.h"
#include "app/core/TerminiPaga.h"
#include "engine/components/OrvQuery.h"
#include "platform/os/DateTime.h"
#include "platform/os/Exception.h"
#include "platform/os/FileSystem.h"
#include "platform/os/FormatFloat.h"
#include "platform/os/NumberText.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/Trim.h"
#include "platform/report/Report.h"
#include "platform/ui/DialogService.h"

namespace orv {

namespace {

// A change starting after the relationship's termination would price no month of it: refused,
// naming the termination; "" otherwise.
std::string DopoLaCessazione(int idRapporto, TDateTime decorrenza) {
  const auto q = ApriCessazione(idRapporto);
  if (q->Eof() || q->FieldByName("DATA_CESSAZIONE")->IsNull()) return "";
  const TDateTime cessazione = DateOf(q->FieldByName("DATA_CESSAZIONE")->AsDateTime());
  // Both sides are cut to whole days, so a change on the termination day itself passes: with a
  // termination on 15/04/2026, 15/04/2026 is accepted and 16/04/2026 is refused.
  if (DateOf(decorrenza) <= cessazione) return "";
  return "La decorrenza " + DateToStr(DateOf(decorrenza)) +
         " è successiva alla cessazione del rapporto al " + DateToStr(cessazione) +
         ": la variazione non può essere registrata.";
}

}  // namespace

const std::vector<std::string>& TVariazioniRapportoLogica::TipiVariazione() {
  static const std::vector<std::string> tipi{
      "Proroga",          "Trasformazione rapporto", "Variazione livello/mansione",
      "Variazione orario", "Variazione retribuzione", "Variazione convivenza",
      "Altra variazione"};
  return tipi;
}

bool TVariazioneDati::StessiTermini(const TVariazioneDati& altri) const {
  // The tuples hold references, so nothing is copied. The comparison is on the texts, so "40" and
  // "40,0" count as different terms. A term added to the struct must be added here too, or a
  // change to it goes unnoticed.
  const auto termini = [](const TVariazioneDati& d) {
    return std::tie(d.Livello, d.Mansione, d.Ore, d.Giorni, d.PagaOra, d.PagaMese, d.Super, d.Ind,
                    d.Convivente, d.Termine, d.TempoDeterminato);
  };
  return termini(*this) == termini(altri);
}

TVariazioniRapportoLogica::TVariazioniRapportoLogica() : qryStorico(QueryStoricoRapporto()) {
  // The source keeps working on the query owned by qryStorico. That member is declared before
  // dsStorico, so it is destroyed after it and the query outlives the source bound to it.
  dsStorico.SetDataSet(qryStorico.get());
  CaricaRapporti();
}

// Defined here because the header only forward-declares TOrvQuery, and the unique_ptr member needs
// the complete type to delete it.
TVariazioniRapportoLogica::~TVariazioniRapportoLogica() = default;

void TVariazioniRapportoLogica::CaricaRapporti() {
  CaricaElenco(FRapporti, TSceltaRapporti::Tutti);
}

void TVariazioniRapportoLogica::MostraRapporto(int idRapporto, TVariazioneDati& dati) const {
  if (idRapporto == 0) return;
  const auto query = ApriRapporto(idRapporto);
  // Returning before the first assignment leaves the caller's terms as they were.
  if (query->Eof()) return;
  dati.Livello = ColonnaTesto(*query, "LIVELLO");
  dati.Mansione = ColonnaTesto(*query, "MANSIONE");
  dati.Ore = ColonnaTesto(*query, "ORE_SETTIMANALI");
  dati.Giorni = ColonnaTesto(*query, "GIORNI_SETTIMANALI");
  dati.PagaOra = ColonnaImporto(*query, "PAGA_ORARIA");
  dati.PagaMese = ColonnaImporto(*query, "PAGA_MENSILE");
  dati.Super = ColonnaImporto(*query, "SUPERMINIMO");
  dati.Ind = ColonnaImporto(*query, "ALTRE_INDENNITA");
  dati.Convivente = query->FieldByName("CONVIVENTE")->AsBoolean();
  dati.TempoDeterminato = query->FieldByName("TEMPO_DETERMINATO")->AsBoolean();
  const TField* termine = query->FieldByName("DATA_TERMINE");
  // A missing end date becomes an empty text, which Registra takes as no term unless the change is
  // to a fixed term.
  dati.Termine = termine->IsNull() ? std::string() : DateToStr(termine->AsDateTime());
}

void TVariazioniRapportoLogica::CaricaStorico(int idRapporto) {
  RiapriStoricoRapporto(*qryStorico, idRapporto);
}

// The checks run from the cheapest to those needing the stored relationship, and the only write
// comes after all of them. Refusals found here show a message and return false, while a refused
// number leaves as an exception from LeggiTerminiPaga.
bool TVariazioniRapportoLogica::Registra(int idRapporto, const TVariazioneDati& dati) {
  if (idRapporto == 0) return false;
  TDateTime decorrenza = 0, termine = 0;
  if (!LeggiDataDigitata(dati.Decorrenza, decorrenza)) {
    DialogService().ShowMessage("Inserire una data valida.");
    return false;
  }
  // Needs the date just read, so it cannot move above the date check.
  if (const std::string rifiuto = DopoLaCessazione(idRapporto, decorrenza); !rifiuto.empty()) {
    DialogService().ShowMessage(rifiuto);
    return false;
  }
  // The outcome is kept instead of refused at once, because an empty field is fine for an
  // open-ended relationship. A fixed term with an empty field gets the first message below; an
  // open-ended one with "abc" gets the second; an open-ended one with an empty field goes on
  // without an end date.
  const bool termineValido = LeggiDataDigitata(dati.Termine, termine);
  if (dati.TempoDeterminato && !termineValido) {
    DialogService().ShowMessage("Per il tempo determinato indicare la data termine.");
    return false;
  }
  // A term typed is kept or refused, never dropped because the change is not to a fixed term.
  if (!termineValido && !TrimView(dati.Termine).empty()) {
    DialogService().ShowMessage("Data di termine non valida.");
    return false;
  }
  // The six texts are matched by position and all have the same type, so a swapped pair would
  // compile and be read as the wrong term; the order is that of TTestiPaga.
  const TTerminiPaga paga =
      LeggiTerminiPaga({dati.Ore, dati.Giorni, dati.PagaOra, dati.PagaMese, dati.Super, dati.Ind});
  const std::string livello = LeggiTesto(dati.Livello, "Livello", "edLivello");
  const std::string mansione = LeggiTesto(dati.Mansione, "Mansione / qualifica", "edMansione");
  const std::string note =
      LeggiTesto(dati.Note, "Note / condizioni della variazione", "memNote", TRigheTesto::Memo);
  // The pay type and the CCNL choice are not among the form's fields, so they come from the stored
  // row. The Eof test stands first so that no column is read without a row.
  const auto rapporto = ApriRapporto(idRapporto);
  if (!rapporto->Eof() &&
      !VerificaPagaEOre({paga, livello, dati.Convivente,
                         ColonnaTesto(*rapporto, "TIPO_RETRIBUZIONE"),
                         ColonnaFlag(*rapporto, "USA_TABELLA_CCNL"), decorrenza}))
    return false;
  // Stays empty when no date was typed. A valid date is passed on even when the change is not to a
  // fixed term.
  std::optional<TDateTime> dataTermine;
  if (termineValido) dataTermine = termine;
  if (!RegistraVariazione(idRapporto, {decorrenza, dati.Tipo, note, livello, mansione,
                                       paga, dati.Convivente, dati.TempoDeterminato, dataTermine}))
    return false;

  // Reloaded only after the change is stored, so the new row is already in the grid when the
  // message appears.
  CaricaStorico(idRapporto);
  DialogService().ShowMessage("Variazione registrata e rapporto aggiornato.");
  return true;
}

std::unique_ptr<TfrxReport> TVariazioniRapportoLogica::PreparaReport(
    int idRapporto, const TVariazioneDati& dati) const {
  // Each null return comes before the report is loaded, so callers only have to test the pointer.
  if (idRapporto == 0) return nullptr;
  // The letter states the terms as they are read, never a text that is no number.
  const TTerminiPaga paga =
      LeggiTerminiPaga({dati.Ore, dati.Giorni, dati.PagaOra, dati.PagaMese, dati.Super, dati.Ind});
  const std::string modello = ModelloDisponibile("VariazioneRapporto.fr3", kModelloNonTrovato);
  if (modello.empty()) return nullptr;
  const auto riga = ApriRapportoConPersone(idRapporto);
  if (riga->Eof()) return nullptr;
  // Reads from the open row by reference, so `riga` must stay open until the last variable is set.
  auto testo = [&](const char* campo) { return ColonnaTesto(*riga, campo); };
  const std::string dataStampa = DateToStr(DateOf(Now()));

  auto report = CaricaModello(modello);
  // Each pair sets one report variable, the name being the one the template uses. Hours, days and
  // amounts are formatted from the numbers read, the hours with decimals only when there are any;
  // level, duties, dates and notes go in as typed.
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
           {"ORE", FormatFloat("#,##0.##", paga.Ore)},
           {"GIORNI", IntToStr(paga.Giorni)},
           {"PAGA_ORARIA", FormatFloat("#,##0.00", paga.PagaOra)},
           {"PAGA_MENSILE", FormatFloat("#,##0.00", paga.PagaMese)},
           {"SUPERMINIMO", FormatFloat("#,##0.00", paga.Super)},
           {"ALTRE_INDENNITA", FormatFloat("#,##0.00", paga.Ind)},
           {"CONVIVENZA", dati.Convivente ? "convivente" : "non convivente"},
           {"DURATA", dati.TempoDeterminato ? "tempo determinato" : "tempo indeterminato"},
           {"DATA_TERMINE", dati.Termine},
           // The duration with its end date when one is typed; a letter on a relationship
           // without an end prints no empty "Data termine".
           {"TESTO_DURATA", UnisciCampi({dati.TempoDeterminato ? "tempo determinato"
                                                                 : "tempo indeterminato",
                                         TestoCampo("data termine: ", dati.Termine)},
                                        "; ")},
           {"NOTE", dati.Note},
           {"TESTO_NOTE", TestoCampo("Note: ", dati.Note)},
           {"DATA_STAMPA", dataStampa},
           // The lines the letter prints from the parties' fields, each without the words and
           // punctuation of a field not filled in.
           {"DATORE_TESTO_CF", TestoCodiceFiscale(testo("DCF"))},
           {"DATORE_RESIDENZA",
            ColonnaIndirizzo(*riga, "DIND", "DCAP", "COMUNE_DAT", "DPROV")},
           {"DATORE_CONTATTI", TestoContatti(testo("DTEL"), testo("DEMAIL"))},
           {"LAVORATORE_TESTO_CF", TestoCodiceFiscale(testo("LCF"))},
           {"LAVORATORE_RESIDENZA", ColonnaIndirizzo(*riga, "LIND", "LCAP", "LCOM", "LPROV")},
           {"LAVORATORE_CONTATTI", TestoContatti(testo("LTEL"), testo("LEMAIL"))},
           {"LUOGO_DATA", TestoLuogoData(testo("COMUNE_DAT"), dataStampa)}})
    ImpostaVariabileReport(*report, nome, valore);
  return report;
}

void TVariazioniRapportoLogica::Anteprima(int idRapporto, const TVariazioneDati& dati) const {
  // With no letter to show, the preview simply does not open.
  if (const auto report = PreparaReport(idRapporto, dati)) report->ShowReport(true);
}

void TVariazioniRapportoLogica::SalvaPDF(int idRapporto, const TVariazioneDati& dati) const {
  // Built before the folder is worked out, so a missing relationship or template, or a refused
  // number, leaves no empty folder behind.
  const auto report = PreparaReport(idRapporto, dati);
  if (!report) return;
  const std::string cartella = CartellaVariazioni(idRapporto, dati.Decorrenza);
  // Empty means that the worker's row was not found, not that the folder could not be made.
  if (cartella.empty()) {
    DialogService().ShowMessage("Impossibile determinare la cartella di archiviazione.");
    return;
  }
  // CartellaVariazioni has already tried to make the folder but keeps silent on failure; this
  // second attempt is the one that tells the user.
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
  // The success message depends on the export's own result, so a path is announced only when the
  // export reports success.
  if (EsportaPDF(*report, file, idRapporto))
    DialogService().ShowMessage("PDF salvato in:\n" + file);
  else
    DialogService().ShowMessage(
        "Il PDF non e' stato creato. Verificare i permessi della cartella:\n" + cartella);
}

std::string TVariazioniRapportoLogica::CartellaVariazioni(int idRapporto,
                                                          const std::string& decorrenza) const {
  TDateTime riferimento = 0;
  // The year folder follows the change's date, not the day of saving: a change from 01/03/2025
  // saved in 2026 goes under 2025. Without a readable date today's year is used.
  if (!LeggiDataDigitata(decorrenza, riferimento)) riferimento = Now();
  const auto lavoratore = ApriLavoratoreDelRapporto(idRapporto);
  if (lavoratore->Eof()) return "";
  // The relationship's id is not part of the path, so letters for several relationships of one
  // worker in the same year share a folder. The name is cleaned as a whole, after surname and
  // first name are joined.
  const std::string cartella = ProgramFolder() + "DocumentiVariazioni/" +
                               FormatDateTime("yyyy", riferimento) + "/" +
                               PulisciNomeFascicolo(ColonnaTesto(*lavoratore, "LC") + "_" +
                                                    ColonnaTesto(*lavoratore, "LN"));
  try {
    FileSystem().ForceDirectories(cartella);
  } catch (const Exception&) {
    // The save tries again and says so when it cannot.
  }
  return cartella;
}


}  // namespace orv
