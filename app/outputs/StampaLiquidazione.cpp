/*
 * Turns a stored settlement row into a filled report, for either of two templates. Both entry
 * points run the same sequence: check the selection, find the template, open the row, then hand a
 * list of named texts to Compila. The first step that fails ends the run with a null report, so no
 * report is loaded before there is a row to fill it. TRiga stands between the row and the texts
 * and gives both documents the same layout for dates, names and other shared values. No state is
 * kept between calls: each one opens the row again.
 */
#include "app/outputs/StampaLiquidazione.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "app/core/ColonneRiga.h"
#include "app/core/SqlLiquidazione.h"
#include "platform/os/Currency.h"
#include "platform/os/DateTime.h"
#include "platform/os/FormatFloat.h"
#include "platform/os/Trim.h"
#include "platform/report/Report.h"
#include "platform/ui/DialogService.h"

namespace orv {

namespace {

// The settlement's first row opened by `apri`, or null when the relationship has none.
std::unique_ptr<TOrvQuery> ApriLiquidazione(std::unique_ptr<TOrvQuery> (*apri)(int),
                                            int idRapporto) {
  auto query = apri(idRapporto);
  // With null standing for "nothing stored", the callers need only a pointer test, and a TRiga is
  // never built on a query that has no current row.
  if (query->Eof()) return nullptr;
  return query;
}

// How the documents show the columns of their row.
class TRiga {
public:
  explicit TRiga(const TOrvQuery& query) : q(query) {}

  std::string Testo(const char* colonna) const { return ColonnaTesto(q, colonna); }
  std::string Data(const char* colonna) const { return ColonnaData(q, colonna); }
  // Two decimals are printed even for a round amount, and thousands are grouped: 1234.5 gives
  // "1.234,50" and zero gives "0,00".
  std::string Importo(const char* colonna) const {
    return FormatFloat("#,##0.00", ColonnaDenaro(q, colonna));
  }
  // A deduction as the total counts it: the stored amount with its sign turned.
  std::string Detrazione(const char* colonna) const {
    // Subtracting from zero, rather than writing a minus in front of the text, keeps an empty
    // deduction clean: 250.50 becomes "-250,50" while 0 stays "0,00".
    return FormatFloat("#,##0.00", Currency{} - ColonnaDenaro(q, colonna));
  }
  // A remaining quantity, not money: two fixed decimals and no thousands grouping, so 10.5 prints
  // as "10,50".
  std::string Residuo(const char* colonna) const {
    return FormatFloat("0.00", ColonnaNumero(q, colonna));
  }
  std::string Giorni() const { return std::to_string(ColonnaIntero(q, "GIORNI_PREAVVISO")); }
  // "surname name" of the columns, trimmed.
  std::string Persona(const char* cognome, const char* nome) const {
    return ColonnaPersona(q, cognome, nome);
  }
  std::string Indirizzo(const char* via, const char* cap, const char* comune,
                        const char* provincia) const {
    return ColonnaIndirizzo(q, via, cap, comune, provincia);
  }
  // "Nato/a: " with the worker's birth date and place (the province in brackets), each where
  // known; empty when neither is.
  std::string Nascita() const {
    // Trimmed before the test below, so a province holding only spaces counts as missing and adds
    // no empty brackets.
    const std::string provincia = Trim(Testo("LPN"));
    const std::string luogo =
        Trim(Testo("LCN")) + (provincia.empty() ? "" : " (" + provincia + ")");
    const std::string data = Data("LDN");
    // The dash appears only between two known parts. Otherwise at least one side is empty and
    // joining them yields the other: no date with "Lima (EE)" gives just the place, and a date
    // without a place gives just the date. With the province alone, luogo starts with a space,
    // which the trim removes.
    const std::string nascita =
        data.empty() || luogo.empty() ? data + Trim(luogo) : data + " - " + luogo;
    // The label is added last, once it is known that something follows it; the empty result is
    // what lets the worker's box drop the whole line.
    return nascita.empty() ? "" : "Nato/a: " + nascita;
  }
  // "Motivo della cessazione: " and the settlement's reason; empty when it was saved without one.
  std::string FraseMotivo() const {
    return TestoCampo("Motivo della cessazione: ", Testo("MOTIVO"));
  }
  std::string Convivenza() const { return ColonnaFlag(q, "CONVIVENTE") ? "Si" : "No"; }
  // Decimals show only when needed: 54 hours print as "54" and 37.5 as "37,5", unlike the fixed
  // two decimals of Residuo.
  std::string OreSettimanali() const {
    return FormatFloat("0.##", ColonnaNumero(q, "ORE_SETTIMANALI"));
  }

private:
  // Borrowed, not owned. Each caller keeps the query in a local declared before its TRiga, so the
  // query is destroyed after it; a TRiga must not outlive that local.
  const TOrvQuery& q;
};

using TVariabili = std::initializer_list<std::pair<const char*, std::string>>;

// Expects the non-empty result of ModelloDisponibile. The initializer_list only points at an array
// that lives until the caller's full expression ends, so the values are used up here and the list
// must not be stored.
std::unique_ptr<TfrxReport> Compila(const std::string& modello, TVariabili variabili) {
  auto report = CaricaModello(modello);
  for (const auto& [nome, valore] : variabili) ImpostaVariabileReport(*report, nome, valore);
  return report;
}

}  // namespace

std::unique_ptr<TfrxReport> PreparaLiquidazione(const TSelezioneStampa& selezione) {
  if (selezione.IDRapporto == 0) {
    DialogService().ShowMessage("Selezionare un rapporto.");
    return nullptr;
  }
  const std::string modello = ModelloDisponibile("LiquidazioneDomestico.fr3", kModelloNonTrovato);
  // The user has already been told about the missing template, so a message here would be a second
  // one. As this check precedes the query, a run lacking both template and settlement reports only
  // the template.
  if (modello.empty()) return nullptr;
  const auto query = ApriLiquidazione(ApriStampaLiquidazione, selezione.IDRapporto);
  if (!query) {
    DialogService().ShowMessage(
        "Liquidazione non trovata. Calcolarla e salvarla prima della stampa.");
    return nullptr;
  }
  const TRiga r(*query);
  // These four texts are worked out once because each is used twice below: as a variable of its
  // own and as a line of its party's box.
  const std::string cfDatore = TestoCodiceFiscale(r.Testo("DCF"));
  const std::string indDatore = r.Indirizzo("DI", "DCAP", "DCOM", "DPR");
  const std::string cfLavoratore = TestoCodiceFiscale(r.Testo("LCF"));
  const std::string indLavoratore = r.Indirizzo("LI", "LCAP", "LCOM", "LPR");
  // The TRATTENUTE column goes out twice: as stored in TRATT and with its sign turned in
  // IMPORTO_TRATT, so 250.50 is available as "250,50" and as "-250,50" for a column that must add
  // up to the total. DATA_ELAB is the day of printing, not the settlement's date: one of
  // 31/03/2026 printed on 15/04/2026 carries the latter.
  return Compila(modello, {{"DATORE", r.Persona("DC", "DN")},
                           {"CF_DATORE", r.Testo("DCF")},
                           {"TESTO_CF_DATORE", cfDatore},
                           {"IND_DATORE", indDatore},
                           {"LAVORATORE", r.Persona("LC", "LN")},
                           {"CF_LAVORATORE", r.Testo("LCF")},
                           {"TESTO_CF_LAVORATORE", cfLavoratore},
                           {"IND_LAVORATORE", indLavoratore},
                           {"NASCITA_LAVORATORE", r.Nascita()},
                           {"DATA_ASSUNZIONE", r.Data("DATA_ASSUNZIONE")},
                           {"LIVELLO", r.Testo("LIVELLO")},
                           {"CONVIVENZA", r.Convivenza()},
                           {"ORE_SETT", r.OreSettimanali()},
                           {"DATA_CESS", r.Data("DATA_CESSAZIONE")},
                           {"MOTIVO", r.Testo("MOTIVO")},
                           {"FERIE_RES", r.Residuo("FERIE_RESIDUE")},
                           {"IMP_FERIE", r.Importo("IMPORTO_FERIE")},
                           {"PERMESSI_RES", r.Residuo("PERMESSI_RESIDUI")},
                           {"IMP_PERMESSI", r.Importo("IMPORTO_PERMESSI")},
                           {"RES_13", r.Importo("TREDICESIMA_RESIDUA")},
                           {"TFR_MAT", r.Importo("TFR_MATURATO")},
                           {"TFR_RIV", r.Importo("TFR_RIVALUTATO")},
                           {"ANTICIPI", r.Importo("ANTICIPI_TFR")},
                           {"TFR_LIQ", r.Importo("TFR_DA_LIQUIDARE")},
                           {"GIORNI_PREAVVISO", r.Giorni()},
                           {"PREAVVISO", r.Importo("PREAVVISO")},
                           {"ALTRE_COMP", r.Importo("ALTRE_COMPETENZE")},
                           {"TRATT", r.Importo("TRATTENUTE")},
                           {"IMPORTO_TRATT", r.Detrazione("TRATTENUTE")},
                           {"TOTALE", r.Importo("TOTALE_LIQUIDAZIONE")},
                           {"ULTIMO_LORDO", r.Importo("ULTIMO_LORDO")},
                           {"ULTIMI_CONTRIBUTI", r.Importo("ULTIMI_CONTRIBUTI")},
                           {"ULTIMO_NETTO", r.Importo("ULTIMO_NETTO")},
                           {"DATA_ELAB", DateToStr(DateOf(Now()))},
                           {"FRASE_MOTIVO", r.FraseMotivo()},
                           // The parties' boxes print the lines above that are filled in, one
                           // under the other, so a blank field leaves no empty row.
                           {"DATI_DATORE", UnisciCampi({cfDatore, indDatore}, "\n")},
                           {"DATI_LAVORATORE",
                            UnisciCampi({cfLavoratore, r.Nascita(), indLavoratore}, "\n")}});
}

std::unique_ptr<TfrxReport> PreparaLetteraCessazione(const TSelezioneStampa& selezione) {
  if (selezione.IDRapporto == 0) return nullptr;
  const std::string modello = ModelloDisponibile("LetteraCessazione.fr3", kModelloNonTrovato);
  if (modello.empty()) return nullptr;
  // The letter has its own opening query, and reads columns the statement does not use: telephone,
  // e-mail, MANSIONE and ESCLUDI_PREAVVISO.
  const auto query = ApriLiquidazione(ApriLetteraCessazione, selezione.IDRapporto);
  if (!query) {
    DialogService().ShowMessage("Salvare prima la cessazione.");
    return nullptr;
  }
  const TRiga r(*query);
  // Read once, so that DATA_STAMPA and the place and date line show the same day even if midnight
  // passes meanwhile.
  const std::string dataStampa = DateToStr(DateOf(Now()));
  // For PREAVVISO the flag is tested before the days, so an excluded notice prints words instead
  // of "0 giorni". TERMINI_RAPPORTO nests its optional parts: a full row gives " dal 01/01/2024,
  // inquadrato al livello DS con mansione Colf", without MANSIONE it stops after "DS", and with
  // neither level nor MANSIONE the inner join is empty, so ", inquadrato " goes too. Its leading
  // space belongs to the first part, since the text continues a sentence of the template.
  return Compila(
      modello,
      {{"DATORE", r.Persona("DC", "DN")},
       {"DATORE_CF", r.Testo("DCF")},
       {"DATORE_INDIRIZZO", r.Testo("DI")},
       {"DATORE_CAP", r.Testo("DCAP")},
       {"DATORE_COMUNE", r.Testo("DCOM")},
       {"DATORE_PROVINCIA", r.Testo("DPR")},
       {"DATORE_TELEFONO", r.Testo("DTEL")},
       {"DATORE_EMAIL", r.Testo("DEMAIL")},
       {"LAVORATORE", r.Persona("LC", "LN")},
       {"LAVORATORE_CF", r.Testo("LCF")},
       {"LAVORATORE_INDIRIZZO", r.Testo("LI")},
       {"LAVORATORE_CAP", r.Testo("LCAP")},
       {"LAVORATORE_COMUNE", r.Testo("LCOM")},
       {"LAVORATORE_PROVINCIA", r.Testo("LPR")},
       {"LAVORATORE_TELEFONO", r.Testo("LTEL")},
       {"LAVORATORE_EMAIL", r.Testo("LEMAIL")},
       {"DATA_ASSUNZIONE", r.Data("DATA_ASSUNZIONE")},
       {"DATA_CESSAZIONE", r.Data("DATA_CESSAZIONE")},
       {"MOTIVO", r.Testo("MOTIVO")},
       {"LIVELLO", r.Testo("LIVELLO")},
       {"MANSIONE", r.Testo("MANSIONE")},
       {"ORE_SETT", r.OreSettimanali()},
       {"CONVIVENZA", r.Convivenza()},
       {"PREAVVISO", ColonnaFlag(*query, "ESCLUDI_PREAVVISO") ? std::string("Non previsto / escluso")
                                                             : r.Giorni() + " giorni"},
       {"COMUNE", r.Testo("DCOM")},
       {"DATA_STAMPA", dataStampa},
       // The lines the letter prints from the fields above, each without the words and
       // punctuation of a field not filled in.
       {"DATORE_TESTO_CF", TestoCodiceFiscale(r.Testo("DCF"))},
       {"DATORE_LOCALITA", TestoLocalita(r.Testo("DCAP"), r.Testo("DCOM"), r.Testo("DPR"))},
       {"DATORE_CONTATTI", TestoContatti(r.Testo("DTEL"), r.Testo("DEMAIL"))},
       {"LAVORATORE_TESTO_CF", TestoCodiceFiscale(r.Testo("LCF"))},
       {"LAVORATORE_LOCALITA", TestoLocalita(r.Testo("LCAP"), r.Testo("LCOM"), r.Testo("LPR"))},
       {"LAVORATORE_CONTATTI", TestoContatti(r.Testo("LTEL"), r.Testo("LEMAIL"))},
       {"LUOGO_DATA", TestoLuogoData(r.Testo("DCOM"), dataStampa)},
       {"TERMINI_RAPPORTO",
        TestoCampo(" dal ", r.Data("DATA_ASSUNZIONE")) +
            TestoCampo(", inquadrato ",
                       UnisciCampi({TestoCampo("al livello ", r.Testo("LIVELLO")),
                                    TestoCampo("con mansione ", r.Testo("MANSIONE"))},
                                   " "))},
       {"FRASE_MOTIVO", r.FraseMotivo()}});
}

}  // namespace orv
