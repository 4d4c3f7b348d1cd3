// The data the hiring letter and contract are written from: the relationship's stored terms, the
// two parties' registry data, the entries derived from them for the texts, and the week's working
// days described day by day. Read afresh for each document. No Qt header.
#pragma once

#include <map>
#include <string>

#include "platform/os/DateTime.h"

namespace orv {

// NAME=VALUE texts. A name set to an empty text is absent, and an absent name reads as "".
// Names are compared ignoring ASCII case.
class TDatiDocumento {
public:
  void Imposta(const std::string& nome, const std::string& valore);
  std::string Valore(const std::string& nome) const;

private:
  std::map<std::string, std::string> FValori;  // by upper-case name
};

// Every column of the relationship's row and of the parties' aliases (DAT_COG .. DAT_PROV,
// LAV_COG .. LAV_PROV, LIV_DESC) as its text (NULL absent), then the derived entries
// DATA_ASSUNZIONE_FMT, DATA_TERMINE_FMT, PROVA_TESTO, MANSIONE_TESTO, CONDIZIONI_TESTO, DATORE,
// LAVORATORE, CONVIVENZA, DURATA, DURATA_DETTAGLIO, FRASE_TERMINE (the contract's sentence on the
// term, with a leading blank, only for a fixed term with its end date; else empty), the four
// amounts *_FMT and ORARIO_DETTAGLIO.
// False, with `dati` untouched, when the relationship, its employer or its worker has no row.
bool LeggiDatiAssunzione(int idRapporto, TDatiDocumento& dati);

// The relationship's working days in weekday order, one line each ("Lunedi: 08:00-12:00 /
// 13:00-17:00 (8 ore)"), joined by "\n"; the fixed sentence when no day is a working day; "" for
// relationship 0.
std::string DescriviOrario(int idRapporto);

// A date as the documents write it, dd/mm/yyyy, and such a text read back by that format whatever
// the settings in force (EConvertError when it is no date, the empty text included).
std::string FormattaData(TDateTime data);
TDateTime LeggiData(const std::string& testo);

}  // namespace orv
