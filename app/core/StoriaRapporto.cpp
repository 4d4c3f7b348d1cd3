/*
 * Decides whether an edit to a stored employment relationship would contradict the history already
 * recorded for it, and words the refusal in Italian. Both public functions read the stored record
 * first and return an empty string when the change may go ahead, so callers test for emptiness.
 * The hire-date check gathers months from payslips and attendance, and the local helpers sort,
 * shorten and name them.
 */
#include "app/core/StoriaRapporto.h"

#include <algorithm>
#include <compare>
#include <optional>
#include <vector>

#include "app/core/ElencoRapporti.h"
#include "app/core/EliminazioniRegistri.h"
#include "app/core/LetturaCedolino.h"
#include "app/core/PrezziCedolino.h"
#include "app/core/SqlCedolini.h"
#include "app/core/SqlRapporti.h"
#include "engine/components/OrvQuery.h"
#include "platform/data/Field.h"

namespace orv {

namespace {

std::string Giorno(TDateTime data) { return FormatDateTime("dd/mm/yyyy", data); }

// A month as the messages name it, "Dicembre 2026", and the order of months.
struct TMese {
  // Testo needs Mese from 1 to 12, since it indexes the month names with Mese - 1. Year stands
  // before month because the defaulted comparison follows this order: December 2025 sorts before
  // January 2026.
  int Anno = 0;
  int Mese = 0;
  auto operator<=>(const TMese&) const = default;
  std::string Testo() const { return NomiMesi().at(static_cast<size_t>(Mese - 1)) + " " + std::to_string(Anno); }
};

TMese MeseDi(TDateTime data) {
  int anno = 0, mese = 0, giorno = 0;
  DecodeDate(data, anno, mese, giorno);
  return {anno, mese};
}

TDateTime FineMese(const TMese& m) { return EncodeDate(m.Anno, m.Mese, DaysInMonth(m.Anno, m.Mese)); }

// "cedolino di Dicembre 2026", "cedolini di Novembre 2026 e Dicembre 2026", "... di A, B, C, ...".
std::string MesiNominati(const std::string& uno, const std::string& molti, std::vector<TMese> mesi) {
  // unique drops only neighbouring duplicates, so the sort must come first. Ten attendance days in
  // one month become one name, and the singular below is chosen after that.
  std::sort(mesi.begin(), mesi.end());
  mesi.erase(std::unique(mesi.begin(), mesi.end()), mesi.end());
  std::vector<std::string> nomi;
  for (size_t i = 0; i < mesi.size() && i < static_cast<size_t>(kMesiNominati); ++i)
    nomi.push_back(mesi[i].Testo());
  std::string testo = (mesi.size() == 1 ? uno : molti) + " di ";
  if (mesi.size() > static_cast<size_t>(kMesiNominati))
    for (const std::string& nome : nomi) testo += nome + ", ";
  return mesi.size() > static_cast<size_t>(kMesiNominati) ? testo + "..." : testo + Elenca(nomi);
}

}  // namespace

std::string RifiutoCambioParti(int id, int idDatore, int idDomestico) {
  const auto rapporto = ApriRapporto(id);
  if (rapporto->Eof()) return {};
  const bool altroDatore = rapporto->FieldByName("IDDATORE")->AsInteger() != idDatore;
  const bool altroLavoratore = rapporto->FieldByName("IDDOMESTICO")->AsInteger() != idDomestico;
  if (!altroDatore && !altroLavoratore) return {};
  const std::string storia = StoriaDelRapporto(ContaRigheDelRapporto(id), DocumentiDelRapporto(id));
  if (storia.empty()) return {};
  // When both parties change, only the employer is named.
  const std::string parte = altroDatore ? "datore di lavoro" : "lavoratore";
  return "Il rapporto ha " + storia + ": il " + parte +
         " non si può cambiare. Cessare il rapporto e aprirne uno nuovo con l'altro " + parte + ".";
}

std::string RifiutoAssunzione(int id, TDateTime assunzione) {
  assunzione = DateOf(assunzione);
  const auto rapporto = ApriRapporto(id);
  if (rapporto->Eof()) return {};
  const TField& memorizzata = *rapporto->FieldByName("DATA_ASSUNZIONE");
  // An unchanged or earlier date cannot cut off more history; a missing stored date is checked
  // like a later one.
  if (!memorizzata.IsNull() && assunzione <= DateOf(memorizzata.AsDateTime())) return {};

  std::optional<TDateTime> ultimaPossibile;
  const auto limita = [&](TDateTime giorno) {
    ultimaPossibile = ultimaPossibile ? std::min(*ultimaPossibile, giorno) : giorno;
  };
  std::vector<TMese> cedolini, presenze;
  for (const auto mesi = ApriUltimoNetto(id); !mesi->Eof(); mesi->Next()) {
    const TMese mese{mesi->FieldByName("ANNO")->AsInteger(), mesi->FieldByName("MESE")->AsInteger()};
    // The month is validated before FineMese uses it. With hiring on 15/03/2026, a February
    // payslip conflicts (28/02 is earlier) but a March one does not (31/03).
    if (mese.Mese < 1 || mese.Mese > 12 || FineMese(mese) >= assunzione) continue;
    cedolini.push_back(mese);
    limita(FineMese(mese));
  }
  // Attendance is dated from 1900 at the earliest (dates typed are read from that year on).
  for (const TPresenza& presenza : LeggiPresenze(id, EncodeDate(1900, 1, 1), assunzione - 1)) {
    if (!PresenzaConOre(presenza)) continue;
    presenze.push_back(MeseDi(presenza.DATA_PRESENZA));
    // Attendance limits by its own day, a payslip by its month's end: a February 2026 payslip and
    // hours on 10/02/2026 give 10/02/2026, the earlier.
    limita(DateOf(presenza.DATA_PRESENZA));
  }
  if (!ultimaPossibile) return {};
  std::vector<std::string> parti;
  if (!cedolini.empty()) parti.push_back(MesiNominati("cedolino", "cedolini", cedolini));
  if (!presenze.empty()) parti.push_back(MesiNominati("presenze con ore", "presenze con ore", presenze));
  std::string elenco;
  for (const std::string& parte : parti) elenco += (elenco.empty() ? "" : "; ") + parte;
  return "Data di assunzione " + Giorno(assunzione) + " successiva alla storia del rapporto: " + elenco +
         ". La data di assunzione non può essere successiva al " + Giorno(*ultimaPossibile) + ".";
}

}  // namespace orv
