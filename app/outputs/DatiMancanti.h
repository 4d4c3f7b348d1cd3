// What a document needs of its parties and finds missing: the employer's and the worker's codice
// fiscale, and for a document meant for INPS also the relationship's INPS code. The document is
// still produced; the user is told first what it will lack.
#pragma once

#include <string>

namespace orv {

// The INPS documents (contributions prospectus, pagoPA data, yearly INPS summary) also need the
// relationship's INPS code; the payslip needs the two codici fiscali only.
enum class TDatiRichiesti { CodiciFiscali, CodiciFiscaliECodiceINPS };

// "Dati mancanti nel documento:" followed by one line for each item of relationship
// `idRapporto` that is empty or blank ("- codice fiscale del datore di lavoro (Bianchi Paolo)",
// "- codice fiscale del lavoratore (...)", "- codice rapporto INPS"), then that the document is
// produced all the same; "" when nothing is missing or the relationship has no row.
std::string DatiMancanti(int idRapporto, TDatiRichiesti richiesti);

// Shows DatiMancanti as a warning box (OK) when it is not empty.
void AvvisaDatiMancanti(int idRapporto, TDatiRichiesti richiesti);

}  // namespace orv
