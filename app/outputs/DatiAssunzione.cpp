/*
 * Builds the texts a hiring document prints for one relationship, as a map from name to text: the
 * row's columns first, then phrases derived from them. They are gathered in a local map that
 * replaces the caller's only at the end, so a missing row or an exception leaves the caller's data
 * alone. The weekly timetable comes from a second query, and the date functions share one fixed
 * format, so a date written here can be read back under any regional settings.
 */
#include "app/outputs/DatiAssunzione.h"

#include "app/core/ElencoRapporti.h"
#include "app/core/SqlPresenze.h"
#include "app/core/SqlRapporti.h"
#include "engine/components/OrvQuery.h"
#include "platform/data/Field.h"
#include "platform/os/AsciiCase.h"
#include "platform/os/Currency.h"
#include "platform/os/FormatFloat.h"
#include "platform/os/FormatSettings.h"
#include "platform/os/Trim.h"

namespace orv {

namespace {

const char* const kSenzaOrario =
    "Distribuzione giornaliera non ancora definita nell'archivio Orario settimanale.";

// The settings in force with the date written and read as dd/mm/yyyy.
TFormatSettings FormatoData() {
  // A copy, so the date changes do not reach the settings the rest of the program uses.
  TFormatSettings settings = FormatSettings();
  settings.ShortDateFormat = "dd/MM/yyyy";
  settings.DateSeparator = '/';
  return settings;
}

// Minutes are nn in these masks, since mm is the month.
std::string FormattaOra(const TField& ora) { return FormatDateTime("hh:nn", ora.AsDateTime()); }

std::string FormattaEuro(const TField& importo) {
  return FormatFloat("#,##0.00", importo.IsNull() ? Currency() : importo.AsCurrency()) + " euro";
}

// "08:00-12:00" for the band of the two columns; "" unless both times are set.
std::string Fascia(const TOrvQuery& riga, const char* inizio, const char* fine) {
  const TField& da = *riga.FieldByName(inizio);
  const TField& a = *riga.FieldByName(fine);
  return da.IsNull() || a.IsNull() ? std::string() : FormattaOra(da) + "-" + FormattaOra(a);
}

// A null flag counts as false, so an unset CONVIVENTE prints "non convivente".
bool Vero(const TOrvQuery& riga, const char* colonna) {
  const TField& campo = *riga.FieldByName(colonna);
  return !campo.IsNull() && campo.AsBoolean();
}

// Spaces alone count as empty, but a text with content is returned untrimmed.
std::string TestoOAltro(const std::string& testo, const char* altro) {
  return Trim(testo).empty() ? altro : testo;
}

}  // namespace

// An empty value removes the entry, so setting "" clears an earlier one. Names are folded to upper
// case here and in Valore, so their case does not matter.
void TDatiDocumento::Imposta(const std::string& nome, const std::string& valore) {
  if (valore.empty())
    FValori.erase(AsciiUpperCase(nome));
  else
    FValori[AsciiUpperCase(nome)] = valore;
}

std::string TDatiDocumento::Valore(const std::string& nome) const {
  const auto trovato = FValori.find(AsciiUpperCase(nome));
  return trovato == FValori.end() ? std::string() : trovato->second;
}

// On success the caller's map is replaced whole, so entries of its own must be added after this
// call.
bool LeggiDatiAssunzione(int idRapporto, TDatiDocumento& dati) {
  const auto riga = ApriPerDocumento(TDatiRapporto::DatiAssunzione, idRapporto);
  if (riga->Eof()) return false;

  TDatiDocumento letti;
  for (int i = 0; i < riga->FieldCount(); ++i) {
    const TField& campo = *riga->Fields()[i];
    // Null columns are left out and so read back as "" below.
    if (!campo.IsNull()) letti.Imposta(campo.FieldName(), campo.AsString());
  }
  auto data = [&](const char* colonna) {
    const TField& campo = *riga->FieldByName(colonna);
    return campo.IsNull() ? std::string() : FormattaData(campo.AsDateTime());
  };
  // Sees the entries set so far, so order matters: DATA_TERMINE_FMT must be set before termine
  // reads it, and DURATA before DURATA_DETTAGLIO.
  auto testo = [&](const char* nome) { return letti.Valore(nome); };

  letti.Imposta("DATA_ASSUNZIONE_FMT", data("DATA_ASSUNZIONE"));
  letti.Imposta("DATA_TERMINE_FMT", data("DATA_TERMINE"));
  const TField& prova = *riga->FieldByName("GIORNI_PROVA");
  const int giorniProva = prova.IsNull() ? 0 : prova.AsInteger();
  // Null, zero and negative days all give "non prevista"; 8 gives "8 giorni".
  letti.Imposta("PROVA_TESTO",
                giorniProva < 1 ? "non prevista" : std::to_string(giorniProva) + " giorni");
  letti.Imposta("MANSIONE_TESTO",
                TestoOAltro(testo("MANSIONE"), "mansioni riconducibili al livello contrattuale"));
  letti.Imposta("CONDIZIONI_TESTO", TestoOAltro(testo("CONDIZIONI_PARTICOLARI"),
                                                "Nessuna condizione particolare ulteriore."));
  // Trim drops the joining space when one name is missing; with both missing there is no entry.
  letti.Imposta("DATORE", Trim(testo("DAT_COG") + " " + testo("DAT_NOM")));
  letti.Imposta("LAVORATORE", Trim(testo("LAV_COG") + " " + testo("LAV_NOM")));
  letti.Imposta("CONVIVENZA", Vero(*riga, "CONVIVENTE") ? "convivente" : "non convivente");
  const bool determinato = Vero(*riga, "TEMPO_DETERMINATO");
  letti.Imposta("DURATA", determinato ? "a tempo determinato" : "a tempo indeterminato");
  const std::string termine = testo("DATA_TERMINE_FMT");
  // A fixed term without an end date falls back to the plain DURATA text, and an end date on an
  // open-ended relationship is ignored here.
  letti.Imposta("DURATA_DETTAGLIO", determinato && !termine.empty()
                                        ? "a tempo determinato fino al " + termine
                                        : testo("DURATA"));
  // The contract's sentence on the term, for a fixed term whose end is known; blank otherwise.
  letti.Imposta("FRASE_TERMINE", determinato && !termine.empty()
                                     ? " Rapporto a tempo determinato; data termine: " + termine + "."
                                     : "");
  // The raw column text stays under its own name beside the _FMT one, which shows zero for a null
  // amount.
  for (const char* importo : {"PAGA_ORARIA", "PAGA_MENSILE", "SUPERMINIMO", "ALTRE_INDENNITA"})
    letti.Imposta(std::string(importo) + "_FMT", FormattaEuro(*riga->FieldByName(importo)));
  letti.Imposta("ORARIO_DETTAGLIO", DescriviOrario(idRapporto));
  dati = std::move(letti);
  return true;
}

// Gives one line per working day, in the order the query returns them. Id 0 gives "" without a
// query, unlike a relationship with no usable day, which gets the fallback sentence.
std::string DescriviOrario(int idRapporto) {
  if (idRapporto == 0) return "";
  const auto orario = ApriOrario(idRapporto);
  std::string righe;
  for (; !orario->Eof(); orario->Next()) {
    // The range check guards the index into NomiGiorni below, where day 1 is entry 0.
    const TField& giorno = *orario->FieldByName("GIORNO");
    if (giorno.IsNull() || giorno.AsInteger() < 1 || giorno.AsInteger() > 7 ||
        !Vero(*orario, "LAVORATIVO"))
      continue;
    // The bands that are there, joined: a day worked only in its second band still shows it.
    std::string fasce = Fascia(*orario, "ORA_INIZIO_1", "ORA_FINE_1");
    const std::string seconda = Fascia(*orario, "ORA_INIZIO_2", "ORA_FINE_2");
    // Bands 08:00-12:00 and 15:00-18:00 give "08:00-12:00 / 15:00-18:00"; the separator appears
    // only when the first band exists.
    if (!seconda.empty()) fasce += (fasce.empty() ? "" : " / ") + seconda;
    const TField& ore = *orario->FieldByName("ORE");
    if (!righe.empty()) righe += "\n";
    // The hours are the stored ORE, not worked out from the bands; 7.5 keeps one decimal and 7
    // none.
    righe += NomiGiorni()[static_cast<size_t>(giorno.AsInteger() - 1)] + ": " + fasce + " (" +
             FormatFloat("0.##", ore.IsNull() ? 0.0 : ore.AsFloat()) + " ore)";
  }
  return Trim(righe).empty() ? kSenzaOrario : righe;
}

std::string FormattaData(TDateTime data) { return FormatDateTime("dd/mm/yyyy", data, FormatoData()); }

// Reads the day first, as FormattaData writes it: 05/03/2024 is 5 March.
TDateTime LeggiData(const std::string& testo) { return StrToDate(testo, FormatoData()); }

}  // namespace orv
