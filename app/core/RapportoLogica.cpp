/*
 * Fills, checks and saves the editing panel of a work relationship, and deletes relationships from
 * the list. The values travel as typed text in TRapportoDati: Seleziona or PulisciCampi supplies
 * them, ApplicaTabellaCCNL works out the pay, and Salva runs Controlla before Termini turns the
 * text into typed values. That order matters, because Termini relies on dates already checked.
 * FStato tells a new relationship from an edited one and holds the edited key; after each
 * successful save or deletion Aggiorna reopens the list.
 */
#include "app/core/RapportoLogica.h"

#include <algorithm>
#include <optional>

#include "app/core/ColonneRiga.h"
#include "app/core/ControlliPaga.h"
#include "app/core/EliminazioniRegistri.h"
#include "app/core/LetturaDate.h"
#include "app/core/LetturaNumeri.h"
#include "app/core/LetturaTesti.h"
#include "app/core/SqlAnagrafiche.h"
#include "app/core/SqlRapporti.h"
#include "app/core/SqlRiferimenti.h"
#include "app/core/StoriaRapporto.h"
#include "app/core/TerminiPaga.h"
#include "engine/components/OrvQuery.h"
#include "platform/os/AsciiCase.h"
#include "platform/os/DateTime.h"
#include "platform/os/FormatFloat.h"
#include "platform/os/Trim.h"
#include "platform/ui/DialogService.h"

namespace orv {

namespace {

const char* const kCCNLAttivo = "CCNL automatico attivo";
const char* const kManuale = "Retribuzione manuale";

// The stored text when it is one of the items, else `altrimenti`.
std::string Voce(const std::vector<std::string>& voci, const std::string& testo,
                 const std::string& altrimenti) {
  // The comparison is exact, so a stored "fisso" is not "FISSO" and gives `altrimenti`.
  return std::find(voci.begin(), voci.end(), testo) != voci.end() ? testo : altrimenti;
}

// A NULL date becomes empty text, which Controlla and DataOpzionale take as no date.
std::string TestoData(const TField& campo) {
  return campo.IsNull() ? std::string() : DateToStr(campo.AsDateTime());
}

// A date typed, none when the text is no date.
std::optional<TDateTime> DataOpzionale(const std::string& testo) {
  TDateTime data = 0;
  // Blank and unreadable text both give none; Salva can tell them apart only because Controlla has
  // already refused an unreadable date.
  if (!LeggiDataDigitata(testo, data)) return std::nullopt;
  return data;
}

// The day whose CCNL minimum the pay must reach: today, kept inside the relationship's hiring
// and termination dates.
TDateTime GiornoDelMinimo(const TTerminiRapporto& termini) {
  // With today at 10/03/2026, a hiring on 01/04/2026 gives 01/04/2026 and a termination on
  // 31/01/2026 gives 31/01/2026. Controlla has made sure the termination is not before the hiring,
  // so the two bounds cannot cross.
  TDateTime giorno = std::max(DateOf(Now()), DateOf(termini.Assunzione));
  if (termini.Cessazione) giorno = std::min(giorno, DateOf(*termini.Cessazione));
  return giorno;
}

}  // namespace

// These item texts are also the values stored and compared: changing one makes Voce treat the rows
// saved with the old text as unknown.
const std::vector<std::string>& TRapportoLogica::VociTipoOrario() {
  static const std::vector<std::string> voci{"FISSO", "VARIABILE"};
  return voci;
}
// "MENSILE" and "ORARIA" are also written out in ApplicaTabellaCCNL and Termini, and must stay the
// same there.
const std::vector<std::string>& TRapportoLogica::VociTipoRetribuzione() {
  static const std::vector<std::string> voci{"ORARIA", "MENSILE"};
  return voci;
}
const std::vector<std::string>& TRapportoLogica::VociModalita13() {
  static const std::vector<std::string> voci{"DICEMBRE", "MENSILE"};
  return voci;
}
const std::vector<std::string>& TRapportoLogica::VociModalitaPagamento() {
  static const std::vector<std::string> voci{"CONTANTI", "BONIFICO", "ASSEGNO"};
  return voci;
}

TRapportoLogica::TRapportoLogica()
    : qry(QueryElencoRapporti()),
      qryDatori(QueryNomiDatori()),
      qryDomestici(QueryNomiDomestici()),
      qryLivelli(QueryLivelli()) {
  ds.SetDataSet(qry.get());
  dsDatori.SetDataSet(qryDatori.get());
  dsDomestici.SetDataSet(qryDomestici.get());
  dsLivelli.SetDataSet(qryLivelli.get());
  // The three lookup queries are opened once here; Aggiorna reopens only the list.
  qryDatori->Open();
  qryDomestici->Open();
  qryLivelli->Open();
  Aggiorna();
}

TRapportoLogica::~TRapportoLogica() = default;

void TRapportoLogica::Aggiorna() {
  RiapriElencoRapporti(*qry);
}

// Without a current row it returns false and leaves `dati` untouched.
bool TRapportoLogica::Seleziona(TRapportoDati& dati) const {
  if (!FStato.HaRigaCorrente()) return false;
  const TOrvQuery& q = *qry;
  auto campo = [&](const char* nome) -> const TField& { return *q.FieldByName(nome); };
  auto testo = [&](const char* nome) { return campo(nome).IsNull() ? "" : campo(nome).AsString(); };
  dati.IdDatore = campo("IDDATORE").AsInteger();
  dati.IdDomestico = campo("IDDOMESTICO").AsInteger();
  dati.Assunzione = TestoData(campo("DATA_ASSUNZIONE"));
  dati.Cessazione = TestoData(campo("DATA_CESSAZIONE"));
  dati.DataTermine = TestoData(campo("DATA_TERMINE"));
  dati.MotivoCessazione = testo("MOTIVO_CESSAZIONE");
  dati.Mansione = testo("MANSIONE");
  dati.CodiceRapportoINPS = testo("CODICE_RAPPORTO_INPS");
  dati.Condizioni = testo("CONDIZIONI_PARTICOLARI");
  dati.Livello = testo("LIVELLO");
  dati.Convivente = campo("CONVIVENTE").AsBoolean();
  // An unknown schedule or pay type shows as empty, while MODALITA_13 and MODALITA_PAGAMENTO below
  // fall back to the defaults PulisciCampi uses.
  dati.TipoOrario = Voce(VociTipoOrario(), testo("TIPO_ORARIO"), "");
  dati.TipoRetribuzione = Voce(VociTipoRetribuzione(), testo("TIPO_RETRIBUZIONE"), "");
  dati.Ore = testo("ORE_SETTIMANALI");
  dati.Giorni = testo("GIORNI_SETTIMANALI");
  dati.PagaOra = ColonnaImporto(q, "PAGA_ORARIA");
  dati.PagaMese = ColonnaImporto(q, "PAGA_MENSILE");
  dati.Super = ColonnaImporto(q, "SUPERMINIMO");
  dati.Ind = ColonnaImporto(q, "ALTRE_INDENNITA");
  dati.GiorniProva = campo("GIORNI_PROVA").IsNull() ? "0" : testo("GIORNI_PROVA");
  dati.Attivo = campo("ATTIVO").AsBoolean();
  dati.TempoDeterminato = campo("TEMPO_DETERMINATO").AsBoolean();
  dati.Modalita13 = Voce(VociModalita13(), testo("MODALITA_13"), "DICEMBRE");
  // NULL counts as true, the value a new relationship starts with.
  dati.CUAF = campo("CUAF").IsNull() || campo("CUAF").AsBoolean();
  dati.UsaCCNL = campo("USA_TABELLA_CCNL").AsBoolean();
  // The label follows the flag alone: the pay shown is the stored one, and the table is not
  // consulted here.
  dati.EtichettaCCNL = dati.UsaCCNL ? kCCNLAttivo : kManuale;
  dati.ModalitaPagamento = Voce(VociModalitaPagamento(), testo("MODALITA_PAGAMENTO"), "CONTANTI");
  return true;
}

// Only builds the values: neither FStato nor the database is touched, and fields not set here keep
// the defaults of TRapportoDati.
TRapportoDati TRapportoLogica::PulisciCampi() const {
  TRapportoDati dati;
  dati.Assunzione = DateToStr(DateOf(Now()));
  dati.Super = dati.Ind = dati.GiorniProva = "0";
  dati.TipoOrario = "FISSO";
  dati.TipoRetribuzione = "ORARIA";
  dati.Modalita13 = "DICEMBRE";
  dati.ModalitaPagamento = "CONTANTI";
  dati.Attivo = dati.CUAF = dati.UsaCCNL = true;
  dati.EtichettaCCNL = kCCNLAttivo;
  return dati;
}

// The pay type is set from Convivente, replacing whatever was chosen before.
void TRapportoLogica::ApplicaTabellaCCNL(TSceltaCCNL& scelta) const {
  if (!scelta.UsaCCNL) {
    scelta.EtichettaCCNL = kManuale;
    return;
  }
  // Without a level there is nothing to look up, and even the label stays as it was.
  if (scelta.Livello.empty()) return;
  // The table in force today, whatever the hiring date.
  const TDateTime oggi = DateOf(Now());
  const std::string tipo = scelta.Convivente ? "CONVIVENTE" : "NON_CONVIVENTE";
  scelta.TipoRetribuzione = scelta.Convivente ? "MENSILE" : "ORARIA";

  const auto query = ApriMinimoCCNL(scelta.Livello, tipo, scelta.TipoRetribuzione, oggi);
  // No table row: both pays keep their previous text, though the pay type has already been changed
  // above.
  if (query->Eof()) {
    scelta.EtichettaCCNL = "Nessuna tabella CCNL valida alla data odierna per la selezione";
    return;
  }
  const std::string minimo = TestoImporto(query->FieldByName("MINIMO")->AsCurrency());
  const Currency indennita = query->FieldByName("INDENNITA")->AsCurrency();
  // The other pay is set to "0", so a monthly minimum never stands beside an hourly pay left from
  // an earlier choice.
  if (scelta.TipoRetribuzione == "MENSILE") {
    scelta.PagaMese = minimo;
    scelta.PagaOra = "0";
  } else {
    scelta.PagaOra = minimo;
    scelta.PagaMese = "0";
  }
  scelta.EtichettaCCNL = "Tabella " + tipo + " / " + scelta.TipoRetribuzione + " - Minimo CCNL " + minimo;
  // The allowance appears only in the label; it is not added to the pay or to the other
  // allowances.
  if (indennita != Currency{}) scelta.EtichettaCCNL += " + ind. " + FormatFloat("0.00", indennita);
  scelta.EtichettaCCNL += " - dal " + DateToStr(query->FieldByName("DECORRENZA")->AsDateTime());
}

// Returns the first problem found, or empty text when there is none. Numbers are not looked at
// here: Termini reads them.
std::string TRapportoLogica::Controlla(const TRapportoDati& dati) const {
  TDateTime assunzione = 0, data = 0;
  if (dati.IdDatore == 0) return "Selezionare il datore di lavoro.";
  if (dati.IdDomestico == 0) return "Selezionare il lavoratore.";
  if (dati.Livello.empty()) return "Selezionare il livello.";
  if (!LeggiDataDigitata(dati.Assunzione, assunzione)) return "Data di assunzione non valida.";
  // Trimmed first, so a field of blanks means no termination rather than a wrong date.
  const std::string cessazione = Trim(dati.Cessazione);
  if (!cessazione.empty()) {
    if (!LeggiDataDigitata(cessazione, data)) return "Data di cessazione non valida.";
    // Ending on the hiring day is accepted.
    if (DateOf(data) < DateOf(assunzione)) return "Data cessazione precedente all'assunzione.";
  }
  const std::string termine = Trim(dati.DataTermine);
  // The end date is compulsory only for a fixed term, but one typed without that flag is still
  // checked below and kept by Termini.
  if (dati.TempoDeterminato && termine.empty())
    return "Per un rapporto a tempo determinato indicare la data di termine.";
  if (!termine.empty()) {
    if (!LeggiDataDigitata(termine, data)) return "Data di termine non valida.";
    if (data < assunzione) return "La data di termine non può precedere la data di assunzione.";
  }
  return "";
}

// True means the save may go on. An edited relationship whose employer and worker are unchanged is
// not asked about again.
bool TRapportoLogica::ConfermaStessaPersona(const TRapportoDati& dati) const {
  if (!FStato.Nuovo()) {
    const auto rapporto = ApriRapporto(FStato.Chiave());
    if (!rapporto->Eof() && rapporto->FieldByName("IDDATORE")->AsInteger() == dati.IdDatore &&
        rapporto->FieldByName("IDDOMESTICO")->AsInteger() == dati.IdDomestico)
      return true;
  }
  const auto codici = ApriCodiciFiscaliParti(dati.IdDatore, dati.IdDomestico);
  if (codici->Eof()) return true;
  const std::string codice = AsciiUpperCase(Trim(ColonnaTesto(*codici, "DCF")));
  // Two missing codes would compare equal, so an empty one ends the check first. Case and outer
  // blanks do not count.
  if (codice.empty() || codice != AsciiUpperCase(Trim(ColonnaTesto(*codici, "LCF")))) return true;
  return AskDefaultNo("Il datore di lavoro e il lavoratore hanno lo stesso codice fiscale " + codice +
                      ". Salvare comunque?");
}

// Call it only after Controlla returned empty text: the hiring date is converted without another
// check.
TTerminiRapporto TRapportoLogica::Termini(const TRapportoDati& dati) {
  TTerminiRapporto t;
  // The six texts go by position and are all strings, so two swapped ones would still compile.
  t.Paga =
      LeggiTerminiPaga({dati.Ore, dati.Giorni, dati.PagaOra, dati.PagaMese, dati.Super, dati.Ind});
  t.GiorniProva =
      LeggiIntero(dati.GiorniProva, CampoGiorni("Giorni di prova", 365), "edGiorniProva");
  t.IdDatore = dati.IdDatore;
  t.IdDomestico = dati.IdDomestico;
  t.Assunzione = StrToDate(dati.Assunzione);
  t.Livello = dati.Livello;
  t.Convivente = dati.Convivente;
  t.TipoOrario = dati.TipoOrario;
  t.TipoRetribuzione = dati.TipoRetribuzione;
  t.Modalita13 = dati.Modalita13;
  t.ModalitaPagamento = dati.ModalitaPagamento;
  t.Attivo = dati.Attivo;
  t.TempoDeterminato = dati.TempoDeterminato;
  t.CUAF = dati.CUAF;
  t.UsaCCNL = dati.UsaCCNL;
  t.Cessazione = DataOpzionale(dati.Cessazione);
  t.MotivoCessazione =
      LeggiTesto(dati.MotivoCessazione, "Motivo cessazione", "edMotivoCessazione");
  // The minimum kept is the pay of the relationship's pay type, whether or not the table set it.
  t.MinimoCCNL = dati.TipoRetribuzione == "MENSILE" ? t.Paga.PagaMese : t.Paga.PagaOra;
  t.Mansione = LeggiTesto(dati.Mansione, "Mansione / qualifica", "edMansione");
  t.CodiceINPS =
      LeggiTesto(dati.CodiceRapportoINPS, "Codice rapporto INPS", "edCodiceRapportoINPS");
  t.Condizioni = LeggiTesto(dati.Condizioni, "Condizioni particolari", "memCondizioni",
                            TRigheTesto::Memo);
  t.Termine = DataOpzionale(dati.DataTermine);
  return t;
}

// Each false return comes before FStato.Termina, so the edit stays open and can be saved again
// under the same key.
bool TRapportoLogica::Salva(const TRapportoDati& dati) {
  if (const std::string errore = Controlla(dati); !errore.empty()) {
    DialogService().ShowMessage(errore);
    return false;
  }
  // Converted before the checks below, which need the hiring date, the pay and the termination as
  // values.
  const TTerminiRapporto termini = Termini(dati);
  if (!FStato.Nuovo()) {
    // Both checks run while the list is built, but only the first refusal is shown. A new
    // relationship has no key to check and skips them.
    for (const std::string& rifiuto :
         {RifiutoCambioParti(FStato.Chiave(), dati.IdDatore, dati.IdDomestico),
          RifiutoAssunzione(FStato.Chiave(), termini.Assunzione)}) {
      if (rifiuto.empty()) continue;
      DialogService().ShowMessage(rifiuto);
      return false;
    }
  }
  if (!ConfermaStessaPersona(dati)) return false;
  if (!VerificaPagaEOre({termini.Paga, dati.Livello, dati.Convivente, dati.TipoRetribuzione,
                         dati.UsaCCNL, GiornoDelMinimo(termini)}))
    return false;
  // The row edited may have gone meanwhile: the typed data stays in the panel to be saved again.
  if (!SalvaRapporto(FStato.Nuovo() ? 0 : FStato.Chiave(), termini)) {
    DialogService().ShowMessage("Rapporto non trovato. Aggiornare l'elenco e riprovare.");
    return false;
  }
  // Reached only once the row is written; the list is then reopened to show it.
  FStato.Termina();
  Aggiorna();
  return true;
}

bool TRapportoLogica::Elimina() {
  if (!FStato.HaRigaCorrente()) return false;
  // The key is copied out first, since the counts, the refusal and the deletion must concern the
  // same relationship.
  const int id = qry->FieldByName("ID")->AsInteger();
  // The counts serve twice: to decide whether deletion is refused, and to word the question put to
  // the user.
  const std::vector<TRigheDelRapporto> righe = ContaRigheDelRapporto(id);
  const std::string rifiuto = RifiutoEliminaRapporto(righe, DocumentiDelRapporto(id));
  if (!rifiuto.empty()) {
    DialogService().ShowMessage(rifiuto);
    return false;
  }
  // Nothing has been deleted up to here, so declining leaves the relationship and its rows as they
  // were.
  if (!ConfirmDelete(DomandaEliminaRapporto(righe))) return false;
  EliminaRapportoConRighe(id);
  Aggiorna();
  return true;
}

}  // namespace orv
