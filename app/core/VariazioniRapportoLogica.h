// TVariazioniRapportoLogica: the logic of the changes to a relationship's terms. It lists every
// relationship whose employer and worker exist (by worker), reads a relationship's current terms,
// keeps the history of its changes (newest first) for the grid, and records a change: the history
// row with every term before and after, and the relationship updated to the terms after, both in
// one transaction. It also fills the change letter from its template and files it as PDF under
// the program folder's "DocumentiVariazioni/<year>/<surname_first name>/". No Qt widget header.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/core/ElencoRapporti.h"
#include "platform/data/DataSource.h"

namespace orv {

class TOrvQuery;
class TfrxReport;

// The form's fields as typed or shown.
struct TVariazioneDati {
  std::string Decorrenza;
  std::string Tipo;
  std::string Livello;
  std::string Mansione;
  std::string Ore;
  std::string Giorni;
  std::string PagaOra;
  std::string PagaMese;
  std::string Super;
  std::string Ind;
  bool Convivente = false;
  std::string Termine;
  bool TempoDeterminato = false;
  std::string Note;

  // Whether the two hold the same terms, whatever their date, kind of change and notes (which stay
  // when another relationship is shown).
  bool StessiTermini(const TVariazioneDati& altri) const;
};

class TVariazioniRapportoLogica {
public:
  // The kinds of change, in the order the list offers them; the first is the default.
  static const std::vector<std::string>& TipiVariazione();

  // Binds the history query to the data module's database and reads the relationships.
  TVariazioniRapportoLogica();
  ~TVariazioniRapportoLogica();
  TVariazioniRapportoLogica(const TVariazioniRapportoLogica&) = delete;
  TVariazioniRapportoLogica& operator=(const TVariazioniRapportoLogica&) = delete;

  const TElencoRapporti& Rapporti() const { return FRapporti; }
  TDataSource& Storico() { return dsStorico; }

  // The relationship's current terms into `dati` (date, kind and notes kept); nothing when the
  // relationship is 0 or has no row.
  void MostraRapporto(int idRapporto, TVariazioneDati& dati) const;
  // Reopens the history on the relationship (0: none, an empty grid).
  void CaricaStorico(int idRapporto);

  // Checks the date (app/core/LetturaDate.h) and the end of a term (required for a fixed term, and
  // a text typed there must be a date either way), then records the change and applies it in one
  // transaction; the history is read again and the message shown only after the commit. False
  // after a message or when there is nothing to record; an engine failure passes with nothing
  // stored. A number the reader refuses raises ENumeroNonValido (app/core/LetturaNumeri.h) before
  // anything is stored. The pay and hours are checked as the relationship form checks them
  // (app/core/ControlliPaga.h), under the relationship's pay type and CCNL choice, the minimum
  // taken on the change's date. A change starting after the relationship's termination date is
  // refused, naming the termination ("La decorrenza 01/05/2026 è successiva alla cessazione del
  // rapporto al 15/04/2026: la variazione non può essere registrata.").
  bool Registra(int idRapporto, const TVariazioneDati& dati);

  // The letter filled with the relationship's parties and the terms shown, the numbers as read
  // (a refused one raises ENumeroNonValido, as in Registra); null when there is no
  // relationship, the template is missing ("Modello non trovato: " and its path shown) or the
  // relationship's row is.
  std::unique_ptr<TfrxReport> PreparaReport(int idRapporto, const TVariazioneDati& dati) const;
  // The letter's preview.
  void Anteprima(int idRapporto, const TVariazioneDati& dati) const;
  // Files the letter as "Variazione_<yyyymmdd_hhnnss>.pdf" in CartellaVariazioni and says where.
  void SalvaPDF(int idRapporto, const TVariazioneDati& dati) const;

  // The letter's folder, "DocumentiVariazioni/<year>/<surname_first name>/" under the program
  // folder, made when missing (a failure is left to the caller); the year is the date's, or
  // today's when it is no date. "" when the relationship's row is missing.
  std::string CartellaVariazioni(int idRapporto, const std::string& decorrenza) const;

private:
  void CaricaRapporti();

  TElencoRapporti FRapporti;
  std::unique_ptr<TOrvQuery> qryStorico;
  TDataSource dsStorico;
};

}  // namespace orv
