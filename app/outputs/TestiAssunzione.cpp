/*
 * Composes the Italian text of a domestic worker's hiring letter and individual contract as
 * ordered lists of paragraphs. TestoLettera and TestoContratto both read their values as text, by
 * field name, from TDatiDocumento, and take the parties, level, pay, place and date from the same
 * small helpers, so the two documents word these alike. The order in which paragraphs enter the
 * vector is their order in the document. Nothing is kept between calls.
 */
#include "app/outputs/TestiAssunzione.h"

#include "app/core/ColonneRiga.h"
#include "app/outputs/DatiAssunzione.h"
#include "platform/os/AsciiCase.h"
#include "platform/os/NumberText.h"

namespace orv {

namespace {

// Both signature places form one paragraph, set apart only by spaces. The two literals join with
// nothing between them, so the space after "lavoratore" is what separates the word from its line.
const char* const kFirme =
    "Il datore di lavoro ______________________________        Il lavoratore "
    "______________________________";

// The braces fill TParagrafo by position: Testo, Titolo, Grassetto. Both flags are bool, so
// swapping them in the struct would still compile and would turn bold paragraphs into titles.
TParagrafo Titolo(std::string testo) { return {std::move(testo), true, true}; }
TParagrafo Paragrafo(std::string testo, bool grassetto = false) {
  return {std::move(testo), false, grassetto};
}

}  // namespace

// The town is the employer's, and the date is the hiring date, not the day the document is made.
std::string LuogoEData(const TDatiDocumento& d) {
  return TestoLuogoData(d.Valore("DAT_COM"), d.Valore("DATA_ASSUNZIONE_FMT"));
}

// Field names are built from the prefix: "LAV" reads LAV_IND, LAV_CAP, LAV_COM, LAV_PROV and
// LAV_CF. `nome` is a complete field name and gets no prefix.
std::string Parte(const TDatiDocumento& d, const std::string& prefisso, const char* nome) {
  auto v = [&](const char* voce) { return d.Valore(prefisso + voce); };
  // The address is joined before its label is added, so ", residente in " depends on the address
  // as a whole and not on one of its parts.
  const std::string residenza =
      UnisciCampi({v("_IND"), TestoLocalita(v("_CAP"), v("_COM"), v("_PROV"))}, ", ");
  return d.Valore(nome) + TestoCampo(", C.F. ", v("_CF")) + TestoCampo(", residente in ", residenza);
}

std::string Inquadramento(const TDatiDocumento& d) {
  return UnisciCampi({d.Valore("LIVELLO"), d.Valore("LIV_DESC")}, " - ");
}

// Any type other than "ORARIA", an empty one included, gives the monthly wording. The currency
// must already be in the _FMT value, since only the "lordi" suffix is added here.
std::string Retribuzione(const TDatiDocumento& d) {
  return SameAsciiText(d.Valore("TIPO_RETRIBUZIONE"), "ORARIA")
             ? d.Valore("PAGA_ORARIA_FMT") + " lordi per ora"
             : d.Valore("PAGA_MENSILE_FMT") + " lordi mensili";
}

std::vector<TParagrafo> TestoLettera(const TDatiDocumento& d) {
  auto v = [&](const char* voce) { return d.Valore(voce); };
  std::vector<TParagrafo> testo = {
      Titolo("LETTERA DI ASSUNZIONE - LAVORO DOMESTICO"),
      Paragrafo(LuogoEData(d)),
      Paragrafo("Datore di lavoro: " + Parte(d, "DAT", "DATORE") + "."),
      Paragrafo("Lavoratore: " + Parte(d, "LAV", "LAVORATORE") + "."),
      Paragrafo("Oggetto: assunzione con rapporto di lavoro domestico " + v("DURATA") + ".", true),
      Paragrafo("Con la presente Le comunichiamo l'assunzione a decorrere dal " +
                v("DATA_ASSUNZIONE_FMT") + " con mansione/qualifica " + v("MANSIONE_TESTO") +
                ", inquadramento al livello " + Inquadramento(d) + ", in regime " + v("CONVIVENZA") + "."),
      Paragrafo("L'orario contrattuale è stabilito in " + v("ORE_SETTIMANALI") +
                " ore settimanali distribuite su " + v("GIORNI_SETTIMANALI") +
                " giorni, secondo l'orario concordato e registrato nel rapporto di lavoro."),
      Paragrafo("La retribuzione pattuita è pari a " + Retribuzione(d) +
                ". Restano dovuti gli ulteriori istituti economici e normativi previsti dal CCNL "
                "applicabile, nonché gli eventuali importi aggiuntivi concordati."),
  };
  // The raw field is tested and the formatted one printed. Text that is not a number counts as 0,
  // so the paragraph is left out then, while the contract's clause 5 states the superminimo even
  // at zero.
  if (StrToCurrDef(v("SUPERMINIMO"), 0) != 0)
    testo.push_back(Paragrafo("Superminimo concordato: " + v("SUPERMINIMO_FMT") + "."));
  testo.push_back(Paragrafo(
      "Il rapporto è disciplinato dal CCNL sulla disciplina del rapporto di lavoro domestico "
      "vigente e dalle disposizioni di legge applicabili. Il periodo di prova, i riposi, le ferie, "
      "le festività, la tredicesima, il TFR e il preavviso sono regolati secondo il CCNL e la "
      "normativa vigente."));
  testo.push_back(Paragrafo("Per accettazione delle condizioni sopra indicate."));
  testo.push_back(Paragrafo(kFirme));
  return testo;
}

std::vector<TParagrafo> TestoContratto(const TDatiDocumento& d) {
  auto v = [&](const char* voce) { return d.Valore(voce); };
  // Titles carry their numbers as plain text, so inserting or removing a clause means renumbering
  // those after it by hand. The values are put into the bodies here, before any paragraph exists.
  const std::pair<const char*, std::string> clausole[] = {
      {"1. Decorrenza e durata", "Il rapporto decorre dal " + v("DATA_ASSUNZIONE_FMT") +
                                     " ed è instaurato " + v("DURATA_DETTAGLIO") + "."},
      {"2. Inquadramento e mansioni", "Il lavoratore è inquadrato al livello " + Inquadramento(d) +
                                          " con mansione/qualifica: " + v("MANSIONE_TESTO") + "."},
      {"3. Convivenza e luogo di lavoro",
       "Il rapporto è " + v("CONVIVENZA") +
           ". La prestazione è resa presso l'abitazione del datore di lavoro, salvo diverso "
           "accordo compatibile con la natura del rapporto."},
      {"4. Orario di lavoro",
       "L'orario è di " + v("ORE_SETTIMANALI") + " ore settimanali su " + v("GIORNI_SETTIMANALI") +
           " giorni. La distribuzione giornaliera è quella risultante dall'orario settimanale "
           "concordato."},
      {"5. Retribuzione",
       "La retribuzione pattuita è di " + Retribuzione(d) + ". Superminimo: " +
           v("SUPERMINIMO_FMT") + ". Altre indennità: " + v("ALTRE_INDENNITA_FMT") +
           ". Gli importi non potranno essere inferiori ai minimi previsti dal CCNL applicabile."},
      {"6. Periodo di prova", "Periodo di prova: " + v("PROVA_TESTO") +
                                  ", nel rispetto dei limiti previsti dal CCNL vigente."},
      {"7. Riposi, ferie e festività",
       "Riposo giornaliero e settimanale, ferie, festività e permessi sono riconosciuti secondo il "
       "CCNL e la normativa vigente."},
      {"8. Mensilità aggiuntiva e TFR",
       "Spettano la tredicesima mensilità e il trattamento di fine rapporto secondo le regole "
       "previste dal CCNL e dalla legge."},
      {"9. Contributi e comunicazioni",
       "Il datore provvederà agli adempimenti previdenziali e alle comunicazioni obbligatorie "
       "previste per il rapporto di lavoro domestico."},
      {"10. Condizioni particolari", v("CONDIZIONI_TESTO")},
      {"11. Rinvio",
       "Per quanto non espressamente previsto dal presente contratto si rinvia al CCNL sulla "
       "disciplina del rapporto di lavoro domestico vigente e alle disposizioni di legge "
       "applicabili."},
  };
  // The two party paragraphs read as one sentence, "Tra ... e ... si conviene quanto segue", so
  // they must stay together and in this order.
  std::vector<TParagrafo> testo = {
      Titolo("CONTRATTO INDIVIDUALE DI LAVORO DOMESTICO"),
      Paragrafo("Tra " + Parte(d, "DAT", "DATORE") + ", di seguito “datore di lavoro”,"),
      Paragrafo("e " + Parte(d, "LAV", "LAVORATORE") +
                ", di seguito “lavoratore”, si conviene quanto segue."),
  };
  // Each clause becomes a bold title and a plain body, also when the body is empty, as clause 10
  // is without CONDIZIONI_TESTO. Eleven clauses give 22 paragraphs; with the three before and the
  // three after, the contract has 28.
  for (const auto& [titolo, corpo] : clausole) {
    testo.push_back(Paragrafo(titolo, true));
    testo.push_back(Paragrafo(corpo));
  }
  testo.push_back(Paragrafo("Letto, confermato e sottoscritto."));
  // Here place and date stand just above the signatures, whereas the letter opens with them under
  // its title.
  testo.push_back(Paragrafo(LuogoEData(d)));
  testo.push_back(Paragrafo(kFirme));
  return testo;
}

}  // namespace orv
