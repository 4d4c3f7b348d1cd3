// TRapportoLogica: the logic of the employment-relationship registry. It owns the list of every
// relationship (newest first) and the three lookup lists (employers, workers, levels) the form's
// combos show, keeps the viewing/editing state and the key of the row being edited (the shared
// TModificaAnagrafica: key taken at "Modifica", an update of exactly that row), looks up the
// CCNL minimum for a level and answers the texts the edit panel shows. Saving checks the typed
// texts in a fixed order, stops at the first failure with its message, and then inserts or updates
// one RAPPORTI_LAVORO row. It includes no Qt header: values travel as the texts of the controls.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/core/ModificaAnagrafica.h"
#include "platform/data/DataSource.h"

namespace orv {

class TOrvQuery;
struct TTerminiRapporto;

// The edit panel's contents: the keys chosen in the lookups (0, or "" for the level: none) and
// the other controls as texts and ticks.
struct TRapportoDati {
  int IdDatore = 0;
  int IdDomestico = 0;
  std::string Livello;
  std::string Assunzione;
  std::string Cessazione;
  std::string MotivoCessazione;
  std::string DataTermine;
  std::string Mansione;
  std::string CodiceRapportoINPS;
  std::string Condizioni;
  bool Convivente = false;
  std::string TipoOrario;         // "" when the stored text is none of the items
  std::string TipoRetribuzione;   // likewise
  std::string Modalita13;
  std::string ModalitaPagamento;
  std::string Ore;
  std::string Giorni;
  std::string PagaOra;
  std::string PagaMese;
  std::string Super;
  std::string Ind;
  std::string GiorniProva;
  bool Attivo = false;
  bool TempoDeterminato = false;
  bool CUAF = false;
  bool UsaCCNL = false;
  std::string EtichettaCCNL;  // the text of the CCNL label

  bool operator==(const TRapportoDati&) const = default;
};

// What the CCNL lookup reads from the panel and may change in it.
struct TSceltaCCNL {
  bool UsaCCNL = false;
  std::string Livello;  // "" when none is selected
  bool Convivente = false;
  std::string TipoRetribuzione;
  std::string PagaOra;
  std::string PagaMese;
  std::string EtichettaCCNL;
};

class TRapportoLogica {
public:
  // The items of the drop-down lists, in their order.
  static const std::vector<std::string>& VociTipoOrario();           // "FISSO", "VARIABILE"
  static const std::vector<std::string>& VociTipoRetribuzione();     // "ORARIA", "MENSILE"
  static const std::vector<std::string>& VociModalita13();           // "DICEMBRE", "MENSILE"
  static const std::vector<std::string>& VociModalitaPagamento();    // "CONTANTI", ...

  // Binds the four queries to the data module's database, opens the three lookups (read once)
  // and the list.
  TRapportoLogica();
  ~TRapportoLogica();
  TRapportoLogica(const TRapportoLogica&) = delete;
  TRapportoLogica& operator=(const TRapportoLogica&) = delete;

  TDataSource& Elenco() { return ds; }
  TDataSource& Datori() { return dsDatori; }
  TDataSource& Domestici() { return dsDomestici; }
  TDataSource& Livelli() { return dsLivelli; }

  // Reopens the list, every relationship with the names of its employer and worker (DATORE,
  // LAVORATORE), newest first; its first row becomes current.
  void Aggiorna();
  // The current row of the list as the panel shows it; false (and `dati` untouched) when the list
  // has no current row. The label reads "CCNL automatico attivo" or "Retribuzione manuale".
  bool Seleziona(TRapportoDati& dati) const;
  // The panel of a new relationship: today's hiring date and the defaults.
  TRapportoDati PulisciCampi() const;

  // The editing state; its row-change handler is the view's to set.
  TModificaAnagrafica& Stato() { return FStato; }
  bool InModifica() const { return FStato.InModifica(); }
  // Starts a new relationship.
  void Nuovo() { FStato.IniziaNuovo(); }
  // Starts editing the current row, remembering its key; false when the list has no current row.
  bool Modifica() { return FStato.IniziaModifica(); }
  void Annulla() { FStato.Termina(); }

  // The CCNL minimum valid today for the level, the cohabitation and the pay type, written into
  // the pay fields and the label; the pay type follows the cohabitation. Without the automatic
  // table only the label changes; without a level nothing does.
  void ApplicaTabellaCCNL(TSceltaCCNL& scelta) const;

  // Checks the panel and stores it: an INSERT for a new relationship, else an UPDATE of the row
  // whose key "Modifica" took, which must change exactly that row. True once stored (editing has
  // ended and the list is read again); false after a message, still editing. A number the
  // reader refuses raises ENumeroNonValido (app/core/LetturaNumeri.h) before anything is stored.
  // After the panel's own checks come the pay and hours' (app/core/ControlliPaga.h), the CCNL
  // minimum taken on today's date kept inside the hiring and termination dates. An edit of a
  // relationship with history keeps its employer, its worker and a hiring date not past its
  // payslips and attendance (app/core/StoriaRapporto.h); an employer and a worker with the same
  // tax code are asked about (No the default) when they are first put together.
  bool Salva(const TRapportoDati& dati);
  // Deletes the current row after the user's Yes, with the rows that go with it; a relationship
  // with history is refused with a message, before any question (app/core/EliminazioniRegistri.h).
  // True when deleted (the list is read again).
  bool Elimina();

private:
  // The first failed check's message; "" when the panel may be stored.
  std::string Controlla(const TRapportoDati& dati) const;
  // Whether to go on with an employer and a worker that share a tax code: asked only when the
  // pair is new to the relationship; true when the codes differ or either is empty.
  bool ConfermaStessaPersona(const TRapportoDati& dati) const;
  static TTerminiRapporto Termini(const TRapportoDati& dati);

  std::unique_ptr<TOrvQuery> qry, qryDatori, qryDomestici, qryLivelli;
  TDataSource ds, dsDatori, dsDomestici, dsLivelli;
  TModificaAnagrafica FStato{*qry, ds};
};

}  // namespace orv
