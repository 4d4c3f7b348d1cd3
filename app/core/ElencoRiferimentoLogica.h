// TElencoRiferimentoLogica: a reference table shown as a list (the attendance reasons, the
// holidays). The query is opened without asking for a live result, so its rows are read-only;
// "Aggiorna" reads them again from the database, so rows changed by other forms or programs
// appear. A row left in edit would be posted first, before reloading and before closing.
#pragma once

#include <memory>
#include <string>

#include "engine/components/OrvQuery.h"
#include "platform/data/DataSource.h"

namespace orv {

class TElencoRiferimentoLogica {
public:
  // The list's query with its text, still closed.
  explicit TElencoRiferimentoLogica(std::string sql);

  TOrvQuery& Qry() { return *FQry; }
  TDataSource& Sorgente() { return FSorgente; }

  // Posts a pending edit, then reads the list again.
  void Aggiorna();
  // Posts a pending edit; the form then closes.
  void Chiudi();

private:
  std::string FSQL;
  std::unique_ptr<TOrvQuery> FQry;
  TDataSource FSorgente;
};

// The attendance reasons, by ORDINE and CODICE.
class TCausaliPresenzaLogica : public TElencoRiferimentoLogica {
public:
  static constexpr const char* SQLElenco =
      "SELECT ID,CODICE,DESCRIZIONE,RETRIBUITA,ORE_CONTRIBUTIVE,INCIDE_FERIE,INCIDE_13,INCIDE_TFR,"
      "ATTIVA,ORDINE FROM CAUSALI_PRESENZA ORDER BY ORDINE,CODICE";
  TCausaliPresenzaLogica() : TElencoRiferimentoLogica(SQLElenco) {}
};

// The public holidays, by MESE, GIORNO and DESCRIZIONE.
class TFestivitaLogica : public TElencoRiferimentoLogica {
public:
  static constexpr const char* SQLElenco =
      "SELECT ID,DESCRIZIONE,GIORNO,MESE,ANNO_DAL,ANNO_AL,MOBILE,NAZIONALE,PATRONO,ATTIVA "
      "FROM FESTIVITA ORDER BY MESE,GIORNO,DESCRIZIONE";
  TFestivitaLogica() : TElencoRiferimentoLogica(SQLElenco) {}
};

}  // namespace orv
