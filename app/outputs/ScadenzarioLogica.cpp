#include "app/outputs/ScadenzarioLogica.h"

#include <map>
#include <optional>
#include <utility>

#include "app/core/ColonneRiga.h"
#include "app/core/ConvenzioniStampa.h"
#include "app/core/DM.h"
#include "app/core/LetturaDate.h"
#include "app/core/LetturaTesti.h"
#include "app/core/SqlRapporti.h"
#include "app/core/SqlScadenze.h"
#include "app/core/TestoEuro.h"
#include "engine/components/OrvQuery.h"
#include "platform/data/Field.h"
#include "platform/os/Format.h"
#include "platform/os/FormatFloat.h"
#include "platform/os/Trim.h"
#include "platform/report/Report.h"
#include "platform/ui/DialogService.h"

namespace orv {
namespace {

constexpr const char* kTitoli[TScadenzarioLogica::NumColonne] = {
    "Scadenza", "Tipo", "Datore", "Lavoratore", "Descrizione", "Stato", "Eseguito il"};
// The grid rows the printed list holds.
constexpr int kRigheStampa = 22;
// The characters a printed row holds: a line of the row's memo may be 716 units wide (718 less
// the inset), and a character of Liberation Mono at 7 points advances 0.6 em, 5.6 units.
constexpr size_t kCaratteriRiga = 127;

// The characters (code points) of a UTF-8 text.
size_t Caratteri(const std::string& testo) {
  size_t n = 0;
  for (const char c : testo) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// A printed row: the columns before the description, then the description, which wraps at blanks
// within the room left on the row, its further lines indented to where it starts, so a long
// description stays in its own column. A word longer than that room has a line of its own.
std::string RigaStampa(const std::string& colonne, const std::string& descrizione) {
  const size_t inizio = Caratteri(colonne);
  if (inizio + 20 > kCaratteriRiga) return colonne + descrizione;
  const size_t stanza = kCaratteriRiga - inizio;
  std::string riga = colonne, linea;
  auto chiudi = [&] {
    if (linea.empty()) return;
    if (riga.size() > colonne.size()) riga += "\n" + std::string(inizio, ' ');
    riga += linea;
    linea.clear();
  };
  for (size_t i = 0; i < descrizione.size();) {
    const size_t fine = std::min(descrizione.find(' ', i), descrizione.size());
    const std::string parola = descrizione.substr(i, fine - i);
    i = fine + 1;
    if (parola.empty()) continue;
    if (!linea.empty() && Caratteri(linea) + 1 + Caratteri(parola) > stanza) chiudi();
    linea += (linea.empty() ? "" : " ") + parola;
  }
  chiudi();
  return riga;
}

// A NULL column reads as empty text, 0 and False.
bool Vero(const TOrvQuery& riga, const char* colonna) {
  return riga.FieldByName(colonna)->AsBoolean();
}

int Anno(TDateTime data) {
  int anno = 0, mese = 0, giorno = 0;
  DecodeDate(data, anno, mese, giorno);
  return anno;
}

std::string Giorno(TDateTime data) { return FormatDateTime("dd/mm/yyyy", data); }
std::string Chiave(const char* prefisso, int id, TDateTime data) {
  return prefisso + std::to_string(id) + "-" + FormatDateTime("yyyymmdd", data);
}

TDateTime Oggi() { return DateOf(Now()); }

// A deadline's done state as SCADENZE holds it; NULL columns are states of their own, so a
// NULL ESEGUITO is set to False like a True one.
struct TStatoScadenza {
  std::optional<bool> Eseguito;
  std::optional<TDateTime> DataEsecuzione;

  bool operator==(const TStatoScadenza&) const = default;
};

// What a quarter's payment makes of its deadline: done on the payment day (today without one),
// or open without a date.
TStatoScadenza StatoPagamento(bool pagato, const TField& pagamento) {
  if (!pagato) return {false, std::nullopt};
  return {true, pagamento.IsNull() ? Oggi() : DateOf(pagamento.AsDateTime())};
}

// One generation of the automatic deadlines. It reads the origin, key and state of every deadline
// once, inserts only the pairs it does not hold and writes a state only where it differs, so a
// pass over a year already generated writes nothing.
class TGenerazioneScadenze {
public:
  TGenerazioneScadenze() {
    const auto q = ApriScadenzeConOrigine();
    for (; !q->Eof(); q->Next()) {
      const TField* eseguito = q->FieldByName("ESEGUITO");
      const TField* data = q->FieldByName("DATA_ESECUZIONE");
      FEsistenti[Coppia(ColonnaTesto(*q, "ORIGINE"), ColonnaTesto(*q, "CHIAVE_ORIGINE"))].push_back(
          {q->FieldByName("ID")->AsInteger(),
           {eseguito->IsNull() ? std::nullopt : std::optional<bool>(eseguito->AsBoolean()),
            data->IsNull() ? std::nullopt : std::optional<TDateTime>(data->AsDateTime())}});
    }
  }

  // Inserts the deadline (open, NOTE '') unless one with the same origin and key exists.
  void InserisciSeAssente(int idRapporto, const std::string& tipo, const std::string& chiave,
                          const std::string& origine, const std::string& descrizione,
                          TDateTime data) {
    std::vector<TRiga>& righe = FEsistenti[Coppia(origine, chiave)];
    if (!righe.empty()) return;
    FInserisci.Inserisci(idRapporto, data, tipo, descrizione, origine, chiave);
    // The new row's ID is not known here; a later state change finds it by origin and key.
    righe.push_back({0, {false, std::nullopt}});
  }

  // Gives every deadline of the origin and key the state.
  void ImpostaStato(const std::string& origine, const std::string& chiave,
                    const TStatoScadenza& stato) {
    for (TRiga& riga : FEsistenti[Coppia(origine, chiave)]) {
      if (riga.Stato == stato) continue;
      const std::optional<TDateTime> eseguita =
          stato.Eseguito.value_or(false) ? stato.DataEsecuzione : std::nullopt;
      if (riga.ID == 0)
        ImpostaStatoScadenzeOrigine(origine, chiave, eseguita);
      else
        ImpostaStatoScadenza(riga.ID, eseguita);
      riga.Stato = stato;
    }
  }

private:
  struct TRiga {
    int ID;  // 0 for a row this pass inserted
    TStatoScadenza Stato;
  };
  using TCoppia = std::pair<std::string, std::string>;  // origin, key

  static TCoppia Coppia(std::string origine, std::string chiave) {
    return {std::move(origine), std::move(chiave)};
  }

  std::map<TCoppia, std::vector<TRiga>> FEsistenti;
  TInserimentoScadenze FInserisci;
};

// Each quarter's payment deadline, inserted once, and its done state set from the quarter. The
// fourth quarter of the year before is due in January of this one, so a pass for either year
// keeps it.
void ScadenzeContributi(TGenerazioneScadenze& generazione, int anno) {
  const auto q = ApriTrimestriAnno(anno);
  for (; !q->Eof(); q->Next()) {
    const std::string chiave = "INPS-" + ColonnaTesto(*q, "ID");
    generazione.InserisciSeAssente(
        q->FieldByName("IDRAPPORTO")->AsInteger(), "Contributi INPS", chiave, "INPS",
        "Versamento contributi INPS - trimestre " + ColonnaTesto(*q, "TRIMESTRE") + " - " +
            TestoEuro(q->FieldByName("TOTALE")->AsCurrency()),
        DateOf(q->FieldByName("DATA_SCADENZA")->AsDateTime()));
    generazione.ImpostaStato("INPS", chiave,
                             StatoPagamento(Vero(*q, "PAGATO"), *q->FieldByName("DATA_PAGAMENTO")));
  }
}

// The end of every fixed-term contract and its reminder 30 calendar days before, each in the
// year it falls in. Both keys carry the end date, so a moved end gives new deadlines.
void ScadenzeTermine(TGenerazioneScadenze& generazione, int anno) {
  const auto q = ApriTerminiRapporti();
  for (; !q->Eof(); q->Next()) {
    const int id = q->FieldByName("ID")->AsInteger();
    const TDateTime termine = DateOf(q->FieldByName("DATA_TERMINE")->AsDateTime());
    const TDateTime promemoria = termine - 30;
    if (Anno(promemoria) == anno)
      generazione.InserisciSeAssente(id, "Promemoria contratto", Chiave("AVVTERM-", id, termine),
                                     "RAPPORTO",
                                     "Il rapporto a tempo determinato scade tra 30 giorni",
                                     promemoria);
    if (Anno(termine) == anno)
      generazione.InserisciSeAssente(id, "Fine tempo determinato", Chiave("TERM-", id, termine),
                                     "RAPPORTO", "Scadenza del rapporto a tempo determinato",
                                     termine);
  }
}

// The last day of probation: a probation of one day ends on the hiring day.
void ScadenzeProva(TGenerazioneScadenze& generazione, int anno) {
  const auto q = ApriProveRapporti();
  for (; !q->Eof(); q->Next()) {
    const int id = q->FieldByName("ID")->AsInteger();
    const int giorni = q->FieldByName("GIORNI_PROVA")->AsInteger();
    const TDateTime fine = DateOf(q->FieldByName("DATA_ASSUNZIONE")->AsDateTime()) + giorni - 1;
    if (Anno(fine) == anno)
      generazione.InserisciSeAssente(
          id, "Periodo di prova", Chiave("PROVA-", id, fine), "RAPPORTO",
          "Promemoria fine periodo di prova (" + std::to_string(giorni) + " giorni)", fine);
  }
}

// The certification of the year before, due 31 January, for every relationship with a hiring
// date that was in force on some day of that year.
void ScadenzeCertificazione(TGenerazioneScadenze& generazione, int anno) {
  const std::string precedente = std::to_string(anno - 1);
  const auto q = ApriRapportiInVigore(EncodeDate(anno - 1, 1, 1), EncodeDate(anno - 1, 12, 31));
  for (; !q->Eof(); q->Next()) {
    const int id = q->FieldByName("ID")->AsInteger();
    generazione.InserisciSeAssente(
        id, "Certificazione annuale", "CERT-" + std::to_string(id) + "-" + precedente, "ANNUALE",
        "Promemoria interno: predisporre la certificazione delle somme corrisposte nell'anno " +
            precedente,
        EncodeDate(anno, 1, 31));
  }
}

}  // namespace

TScadenzarioLogica::TScadenzarioLogica() : FGriglia(NumColonne, 2) {
  for (int col = 0; col < NumColonne; ++col) FGriglia.SetCella(col, 0, kTitoli[col]);
}

void TScadenzarioLogica::CaricaRapporti() {
  CaricaElenco(FRapporti, TSceltaRapporti::PerDatore);
}

int TScadenzarioLogica::IDRapporto(int indice) const {
  return indice <= 0 ? 0 : FRapporti.IDRapporto(indice - 1);
}

void TScadenzarioLogica::GeneraScadenze(int anno) {
  TTransazione transazione(DM().OrvDatabase1);
  TGenerazioneScadenze generazione;
  ScadenzeContributi(generazione, anno);
  ScadenzeTermine(generazione, anno);
  ScadenzeProva(generazione, anno);
  ScadenzeCertificazione(generazione, anno);
  transazione.Commit();
}

void TScadenzarioLogica::CaricaScadenze(const TSceltaScadenze& scelta) {
  FGriglia.SetRighe(1);
  FGriglia.SetRighe(2);
  FIdsScadenza.clear();
  const int idRapporto = IDRapporto(scelta.IndiceRapporto);
  const auto q = ApriElencoScadenze(scelta.Anno, idRapporto, scelta.SoloDaFare);
  const TDateTime oggi = Oggi();
  for (; !q->Eof(); q->Next()) {
    const int row = static_cast<int>(FIdsScadenza.size()) + 1;
    if (row >= FGriglia.Righe()) FGriglia.SetRighe(row + 1);
    const TDateTime data = DateOf(q->FieldByName("DATA_SCADENZA")->AsDateTime());
    const TField* esecuzione = q->FieldByName("DATA_ESECUZIONE");
    const char* stato = Vero(*q, "ESEGUITO") ? "ESEGUITO" : oggi > data ? "SCADUTO" : "DA FARE";
    FGriglia.SetCella(ColScadenza, row, Giorno(data));
    FGriglia.SetCella(ColTipo, row, ColonnaTesto(*q, "TIPO"));
    FGriglia.SetCella(ColDatore, row, ColonnaPersona(*q, "DC", "DN"));
    FGriglia.SetCella(ColLavoratore, row,
                      ColonnaPersona(*q, "LC", "LN"));
    FGriglia.SetCella(ColDescrizione, row, ColonnaTesto(*q, "DESCRIZIONE"));
    FGriglia.SetCella(ColStato, row, stato);
    FGriglia.SetCella(ColEseguitoIl, row,
                      esecuzione->IsNull() ? std::string() : Giorno(esecuzione->AsDateTime()));
    FIdsScadenza.push_back(q->FieldByName("ID")->AsInteger());
  }
}

std::string TScadenzarioLogica::Info() const {
  return Format("Scadenze visualizzate: %d", {static_cast<int>(FIdsScadenza.size())});
}

int TScadenzarioLogica::IDScadenza(int row) const {
  if (row < 1 || static_cast<size_t>(row) > FIdsScadenza.size()) return 0;
  return FIdsScadenza[static_cast<size_t>(row - 1)];
}

void TScadenzarioLogica::SegnaEseguito(int row) {
  const int id = IDScadenza(row);
  if (id == 0) return;
  ImpostaStatoScadenza(id, Oggi());
}

void TScadenzarioLogica::Riapri(int row) {
  const int id = IDScadenza(row);
  if (id == 0) return;
  ImpostaStatoScadenza(id, std::nullopt);
}

bool TScadenzarioLogica::NuovaScadenza(int indiceRapporto) {
  // A description the file cannot hold is told and asked again, showing what was typed.
  std::string digitata, descrizione;
  for (;;) {
    if (!DialogService().InputQuery("Nuova scadenza", "Descrizione:", digitata)) return false;
    try {
      descrizione = LeggiTesto(digitata, "Descrizione", "");
      break;
    } catch (const EDatoNonValido& errore) {
      DialogService().ShowMessage(errore.Message);
    }
  }
  // A refused date is asked again, showing what was typed; the description stays.
  std::string testo = Giorno(Oggi());
  TDateTime data = 0;
  for (;;) {
    if (!DialogService().InputQuery("Nuova scadenza", "Data (gg/mm/aaaa):", testo)) return false;
    if (LeggiDataDigitata(testo, data)) break;
    DialogService().ShowMessage("Data non valida.");
  }
  InserisciScadenzaManuale(IDRapporto(indiceRapporto), DateOf(data), descrizione);
  return true;
}

std::unique_ptr<TfrxReport> TScadenzarioLogica::PreparaStampa(const TSceltaScadenze& scelta) const {
  const std::string percorso = ModelloDisponibile("Scadenzario.fr3", kModelloFastReportNonTrovato);
  if (percorso.empty()) return nullptr;
  auto report = CaricaModello(percorso);
  const bool rapporto = IDRapporto(scelta.IndiceRapporto) != 0;
  ImpostaVariabileReport(*report, "ANNO", std::to_string(scelta.Anno));
  ImpostaVariabileReport(*report, "DATA_STAMPA", Giorno(Oggi()));
  ImpostaVariabileReport(
      *report, "RAPPORTO",
      rapporto ? FRapporti.Voci()[static_cast<size_t>(scelta.IndiceRapporto - 1)]
               : "Tutti i rapporti");
  ImpostaVariabileReport(*report, "FILTRO",
                         scelta.SoloDaFare ? "Solo scadenze da fare/scadute" : "Tutte le scadenze");
  for (int row = 1; row <= kRigheStampa; ++row) {
    std::string riga;
    if (row < FGriglia.Righe() && !Trim(FGriglia.Cella(ColScadenza, row)).empty()) {
      const auto cella = [&](int col) { return FGriglia.Cella(col, row); };
      riga = RigaStampa(Format("%-10s  %-20s  %-22s  %-22s  %-9s  ",
                               {cella(ColScadenza), cella(ColTipo), cella(ColDatore),
                                cella(ColLavoratore), cella(ColStato)}),
                        cella(ColDescrizione));
    }
    ImpostaVariabileReport(*report, "RIGA" + std::to_string(row), riga);
  }
  return report;
}

void TScadenzarioLogica::Stampa(const TSceltaScadenze& scelta) const {
  if (const auto report = PreparaStampa(scelta)) report->ShowReport(true);
}

}  // namespace orv
