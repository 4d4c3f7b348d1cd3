// TElencoRiferimentoLogica: a reference table shown as a list (the attendance reasons, the
// holidays). The query is opened without asking for a live result, so its rows are read-only;
// "Aggiorna" reads them again from the database, so rows changed by other forms or programs
// appear. A row left in edit would be posted first, before reloading and before closing.
#pragma once

#include <memory>
#include <string>

#include "app/core/SqlRiferimenti.h"
#include "engine/components/OrvQuery.h"
#include "platform/data/DataSource.h"

namespace orv {

class TElencoRiferimentoLogica {
public:
  // The list's query with its text, still closed.
  explicit TElencoRiferimentoLogica(TElencoRiferimento elenco);

  TOrvQuery& Qry() { return *FQry; }
  TDataSource& Sorgente() { return FSorgente; }

  // Posts a pending edit, then reads the list again.
  void Aggiorna();
  // Posts a pending edit; the form then closes.
  void Chiudi();

private:
  TElencoRiferimento FElenco;
  std::unique_ptr<TOrvQuery> FQry;
  TDataSource FSorgente;
};

// The attendance reasons, by ORDINE and CODICE.
class TCausaliPresenzaLogica : public TElencoRiferimentoLogica {
public:
  TCausaliPresenzaLogica() : TElencoRiferimentoLogica(TElencoRiferimento::CausaliPresenza) {}
};

// The public holidays, by MESE, GIORNO and DESCRIZIONE.
class TFestivitaLogica : public TElencoRiferimentoLogica {
public:
  TFestivitaLogica() : TElencoRiferimentoLogica(TElencoRiferimento::Festivita) {}
};

}  // namespace orv
