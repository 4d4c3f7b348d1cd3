// TAnagraficaLogica: what the employers' and the workers' registries share. It owns the list of
// one table ordered by surname and first name (the grid's query and data source), its search by
// the first letters of surname or first name, the editing state (TModificaAnagrafica) and the
// delete after a question; each registry stores a row its own way (Salva).
//
// Values travel as texts keyed by column (TDati).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/ModificaAnagrafica.h"

namespace orv {

class TDataSource;
class TOrvQuery;

// An edit of the registry: the column it shows, its label and the longest text it takes.
struct TCampoAnagrafica {
  std::string Colonna;
  std::string Etichetta;
  int LunghezzaMassima = 0;
};

class TAnagraficaLogica {
public:
  // Column -> text.
  using TDati = std::map<std::string, std::string>;

  // The list of `tabella`, closed; `campi` are the edits in their order.
  TAnagraficaLogica(std::string tabella, std::vector<TCampoAnagrafica> campi);
  virtual ~TAnagraficaLogica();

  const std::vector<TCampoAnagrafica>& Campi() const { return FCampi; }
  TDataSource& Sorgente() { return *FSorgente; }
  TModificaAnagrafica& Stato() { return *FStato; }

  // The whole table.
  void Aggiorna();
  // The rows whose surname or first name begins with the trimmed text, case ignored and every
  // character taken as typed ("%" and "_" too); the whole table when that is empty.
  void Cerca(const std::string& testo);
  // The current row's text for each edit's column ("" for NULL); empty without a current row.
  TDati RigaCorrente() const;

  void Nuovo() { FStato->IniziaNuovo(); }
  // False, and nothing changes, on an empty list.
  bool Modifica() { return FStato->IniziaModifica(); }
  void Annulla() { FStato->Termina(); }
  // Checks and stores the typed texts. True when stored: viewing again, the list reloaded.
  // False when a check or a row gone stopped it: the message shown, still editing. A number
  // refused raises ENumeroNonValido (app/core/LetturaNumeri.h) before anything is stored.
  virtual bool Salva(const TDati& dati) = 0;
  // With a current row: when the row may not go (RifiutoElimina), shows why; else, with Yes to
  // the question, deletes that row and reloads the whole table. Answers whether it deleted.
  bool Elimina();

protected:
  TOrvQuery& Lista() { return *FLista; }
  // The text of `colonna` ("" when absent).
  static const std::string& Testo(const TDati& dati, const std::string& colonna);
  // The texts of every edit as they are stored (LeggiTesto, app/core/LetturaTesti.h): trimmed;
  // one the file cannot hold raises EDatoNonValido naming its edit, before anything is stored.
  TDati TestiDaSalvare(const TDati& dati) const;
  // Whether the trimmed surname is not empty; else "Inserire il cognome." is shown.
  static bool VerificaCognome(const TDati& dati);
  // Whether `valido`; else `messaggio` is shown.
  static bool Verifica(bool valido, const char* messaggio);
  // The typed tax code as stored (CodiceFiscaleNormalizzato, app/core/CodiceFiscale.h); empty
  // passes unchecked. None after "Il codice fiscale <code> ha più di 16 caratteri." when it is
  // longer, when another row of the registry has it, after "Il codice fiscale <code> è già
  // registrato per <surname name>.", or on No to "Il codice fiscale <code> non risulta valido.
  // Salvare comunque?" (No the default) when it fails its check.
  std::optional<std::string> CodiceFiscaleDaSalvare(const TDati& dati);
  // Whether a code is kept: `valido`, or Yes to "<soggetto> <codice> non risulta valido. Salvare
  // comunque?" (No the default).
  static bool SalvareComunque(bool valido, const std::string& soggetto, const std::string& codice);
  // Whether `rifiuto` is empty; else it is shown.
  static bool Verifica(const std::string& rifiuto);
  // The text of the delete question.
  virtual std::string DomandaElimina() const = 0;
  // Why the row `id` may not be deleted; "" when it may.
  virtual std::string RifiutoElimina(int id) const = 0;
  virtual void EliminaRiga(int id) = 0;

private:
  std::string FTabella;
  std::vector<TCampoAnagrafica> FCampi;
  std::unique_ptr<TOrvQuery> FLista;
  std::unique_ptr<TDataSource> FSorgente;
  std::unique_ptr<TModificaAnagrafica> FStato;
};

// The edit of a text column, the longest text it takes being the column's width.
TCampoAnagrafica CampoTesto(const std::string& tabella, const std::string& colonna,
                            const std::string& etichetta);
// The edits of a person's name, tax code, address and contacts, which both registries begin with:
// surname, first name, tax code, address, postcode, town, province, telephone, email.
std::vector<TCampoAnagrafica> CampiPersona(const std::string& tabella);

}  // namespace orv
