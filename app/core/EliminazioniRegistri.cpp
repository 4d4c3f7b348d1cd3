/*
 * Turns row counts and relationship queries into the sentences shown around a delete; nothing here
 * deletes a row or opens a dialog. For a person, the relationships that name them are read one by
 * one into a refusal. For a relationship, the counted rows are split by their Storia flag: history
 * feeds the refusal, the rest feeds the question, both through RigheNominate and Elenca. An empty
 * refusal means that nothing holds the record, so a caller has to test for it before showing a
 * message.
 */
#include "app/core/EliminazioniRegistri.h"

#include <map>
#include <utility>

#include "app/core/ColonneRiga.h"
#include "app/core/DocumentiArchiviati.h"
#include "app/core/SqlRapporti.h"
#include "engine/components/OrvQuery.h"

namespace orv {

namespace {

// How a count of rows reads: the text for one and the text for more, the number in front.
struct TQuantita {
  std::string Uno;
  std::string Molti;
};

std::string Quantita(int n, const TQuantita& testi) {
  return std::to_string(n) + " " + (n == 1 ? testi.Uno : testi.Molti);
}

// What the rows of each table that names a relationship are, as the messages count them.
const std::map<std::string, TQuantita>& NomiRighe() {
  // RigheNominate looks a table up with at(), which throws std::out_of_range for a name not listed
  // here. A new table whose rows are counted for a relationship therefore needs its entry in this
  // map.
  static const std::map<std::string, TQuantita> nomi{
      {"CEDOLINI", {"cedolino", "cedolini"}},
      {"LIQUIDAZIONI_RAPPORTO", {"liquidazione", "liquidazioni"}},
      {"CONTRIBUTI_TRIMESTRALI", {"trimestre di contributi", "trimestri di contributi"}},
      {"TFR_MOVIMENTI", {"movimento del TFR", "movimenti del TFR"}},
      {"TFR_RIVALUTAZIONI", {"rivalutazione del TFR", "rivalutazioni del TFR"}},
      {"PROGRESSIVI_DOMESTICI", {"riga di progressivi", "righe di progressivi"}},
      {"ORARIO_SETTIMANALE", {"giorno", "giorni"}},
      {"PRESENZE", {"giorno di presenze", "giorni di presenze"}},
      {"STORICO_RAPPORTO", {"variazione", "variazioni"}},
      {"SCADENZE", {"scadenza", "scadenze"}},
      {"VOCI_CEDOLINO", {"voce del cedolino", "voci del cedolino"}},
      {"DOCUMENTI_ARCHIVIATI", {"documento non più in archivio", "documenti non più in archivio"}},
  };
  return nomi;
}

// The rows of the tables that are (`storia`) or are not history, as the messages name them.
std::vector<std::string> RigheNominate(const std::vector<TRigheDelRapporto>& righe, bool storia) {
  std::vector<std::string> parti;
  for (const TRigheDelRapporto& r : righe) {
    if (r.Storia != storia || r.Righe == 0) continue;
    const std::string quante = Quantita(r.Righe, NomiRighe().at(r.Tabella));
    // A bare "5 giorni" would not say what the days are, so the schedule is named and its count
    // goes in brackets.
    parti.push_back(r.Tabella == "ORARIO_SETTIMANALE" ? "l'orario settimanale (" + quante + ")"
                                                      : quante);
  }
  return parti;
}

// The refusal for a person named by the relationships `rapporti` (each with the other party's
// surname and name in `cognome`, `nome`); "" when there is none.
std::string RifiutoPersona(const std::string& chi, TOrvQuery& rapporti, const char* cognome,
                           const char* nome) {
  std::vector<std::string> nominati;
  int quanti = 0;
  // Counting goes on after the names stop: with five relationships three are named, but quanti
  // reaches 5 and supplies both the total and the closing dots.
  for (; !rapporti.Eof(); rapporti.Next(), ++quanti) {
    if (quanti >= kRapportiNominati) continue;
    const std::string assunzione = ColonnaData(rapporti, "DATA_ASSUNZIONE");
    const std::string parte = ColonnaPersona(rapporti, cognome, nome);
    nominati.push_back(assunzione.empty() ? parte : parte + " dal " + assunzione);
  }
  if (quanti == 0) return {};
  std::string elenco;
  for (const std::string& n : nominati) elenco += (elenco.empty() ? "" : ", ") + n;
  // Strictly greater: exactly three relationships are all named and take no dots.
  if (quanti > kRapportiNominati) elenco += ", ...";
  return chi + " è indicato in " + Quantita(quanti, {"rapporto di lavoro", "rapporti di lavoro"}) +
         " (" + elenco + "): eliminare prima " + (quanti == 1 ? "il rapporto." : "i rapporti.");
}

}  // namespace

std::string Elenca(const std::vector<std::string>& parti) {
  std::string testo;
  for (size_t i = 0; i < parti.size(); ++i) {
    // The last part is joined with " e ", the earlier ones with a comma: of three parts, i = 1
    // adds ", " and i = 2 adds " e ". A single part gets no joiner.
    if (i > 0) testo += i + 1 == parti.size() ? " e " : ", ";
    testo += parti[i];
  }
  return testo;
}

// Counts what DocumentiArchiviati lists. The table's own records come in with the row counts,
// under their own label in NomiRighe.
int DocumentiDelRapporto(int id) { return static_cast<int>(DocumentiArchiviati(id).size()); }

std::string RifiutoEliminaDatore(int id) {
  // An employer's relationships are told apart by the worker, hence LC and LN; for a worker the
  // employer's DC and DN are read instead.
  return RifiutoPersona("Il datore", *ApriRapportiDelDatore(id), "LC", "LN");
}

std::string RifiutoEliminaLavoratore(int id) {
  return RifiutoPersona("Il lavoratore", *ApriRapportiDelLavoratore(id), "DC", "DN");
}

std::string StoriaDelRapporto(const std::vector<TRigheDelRapporto>& righe, int documenti) {
  std::vector<std::string> storia = RigheNominate(righe, true);
  // Added last, so the documents close the sentence after the counted tables.
  if (documenti > 0)
    storia.push_back(Quantita(documenti, {"documento archiviato", "documenti archiviati"}));
  return Elenca(storia);
}

std::string RifiutoEliminaRapporto(const std::vector<TRigheDelRapporto>& righe, int documenti) {
  const std::string storia = StoriaDelRapporto(righe, documenti);
  return storia.empty() ? std::string() : "Il rapporto ha " + storia + ": non si può eliminare.";
}

std::string DomandaEliminaRapporto(const std::vector<TRigheDelRapporto>& righe) {
  const std::vector<std::string> alSeguito = RigheNominate(righe, false);
  std::string domanda = "Eliminare il rapporto selezionato?";
  if (!alSeguito.empty()) domanda += "\nSaranno eliminati anche: " + Elenca(alSeguito) + ".";
  return domanda;
}

}  // namespace orv
