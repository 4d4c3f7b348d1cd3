// Employers (DATORI) and workers (DOMESTICI): the statements the registries run on them.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/core/IstruzioniSql.h"

namespace orv {

class TOrvQuery;

// The list of the registry `tabella` ("DATORI" or "DOMESTICI"; any other name raises
// std::invalid_argument), closed: every row by surname and name.
std::unique_ptr<TOrvQuery> ListaRegistro(const std::string& tabella);
// Reopens `lista` on the rows of the registry `tabella` (the same two names) by surname and name:
// every row when `modello` is empty, else the rows whose surname or name matches that LIKE pattern
// ("!" escaping), letter case aside.
void ApriRegistro(TOrvQuery& lista, const std::string& tabella, const std::string& modello);

// The employers' and the workers' ID, COGNOME, NOME and NOMINATIVO ("surname name") by surname
// and name, closed: the lists a relationship's pickers of its people keep.
std::unique_ptr<TOrvQuery> QueryNomiDatori();
std::unique_ptr<TOrvQuery> QueryNomiDomestici();

// "surname name" of the first row by surname and name of the registry `tabella` (the same two
// names), other than the row `escluso`, whose tax code is `codice` (stored in any case); none
// when no other row has it.
std::optional<std::string> TitolareCodiceFiscale(const std::string& tabella,
                                                 const std::string& codice, int escluso);

// An employer's columns as the registry writes them.
struct TDatiDatore {
  std::string Cognome, Nome, CodiceFiscale, Indirizzo, Cap, Comune, Provincia, Telefono, Email,
      Patrono;
  int GiornoPatrono = 0;
  int MesePatrono = 0;
};

void InserisciDatore(const TDatiDatore& dati);
// Writes the employer `id`; false when no such row was there to change.
bool AggiornaDatore(int id, const TDatiDatore& dati);
void EliminaDatore(int id);

}  // namespace orv
