/*
 * Runs the list, search, checks and delete of one registry table, leaving to derived classes how a
 * row is stored, what the delete question says and when a row is refused. Listing and searching
 * both reopen the same query, the first with an empty pattern. The editing state decides whether
 * there is a current row, which reading and deleting ask first. For a save, the protected helpers
 * turn the typed texts into storable ones and show their own message when they refuse.
 */
#include "app/core/AnagraficaLogica.h"

#include "app/core/CodiceFiscale.h"
#include "app/core/LetturaTesti.h"
#include "app/core/SqlAnagrafiche.h"
#include "app/core/StrutturaDatabase.h"
#include "engine/components/OrvQuery.h"
#include "platform/data/DataSource.h"
#include "platform/os/Trim.h"
#include "platform/ui/DialogService.h"

namespace orv {

// The initialisers run in the order the members are declared, so the list is built from FTabella,
// already filled, and not from the moved-from parameter. Keep FTabella declared before FLista.
TAnagraficaLogica::TAnagraficaLogica(std::string tabella, std::vector<TCampoAnagrafica> campi)
    : FTabella(std::move(tabella)),
      FCampi(std::move(campi)),
      FLista(ListaRegistro(FTabella)),
      FSorgente(std::make_unique<TDataSource>()) {
  FSorgente->SetDataSet(FLista.get());
  FStato = std::make_unique<TModificaAnagrafica>(*FLista, *FSorgente);
}

// Defined here because the header only forward-declares the query and the data source, and
// unique_ptr needs the complete types to destroy them. FStato goes first and FLista last, the
// reverse of their declaration.
TAnagraficaLogica::~TAnagraficaLogica() = default;

void TAnagraficaLogica::Aggiorna() {
  ApriRegistro(*FLista, FTabella, "");
}

namespace {

// A LIKE pattern matching the texts that begin with `prefisso`, every character of it taken
// literally: the wildcards and the escape character itself follow "!".
std::string ModelloPrefisso(const std::string& prefisso) {
  std::string modello;
  for (const char c : prefisso) {
    // For example, "a_5%" becomes "a!_5!%", and the closing wildcard makes it "a!_5!%%".
    if (c == '%' || c == '_' || c == '!') modello += '!';
    modello += c;
  }
  return modello + "%";
}

}  // namespace

void TAnagraficaLogica::Cerca(const std::string& testo) {
  const std::string prefisso = Trim(testo);
  if (prefisso.empty()) {
    Aggiorna();
    return;
  }
  ApriRegistro(*FLista, FTabella, ModelloPrefisso(prefisso));
}

TAnagraficaLogica::TDati TAnagraficaLogica::RigaCorrente() const {
  TDati riga;
  if (!FStato->HaRigaCorrente()) return riga;
  for (const TCampoAnagrafica& campo : FCampi) {
    const TField* valore = FLista->FieldByName(campo.Colonna);
    riga[campo.Colonna] = valore->IsNull() ? std::string() : valore->AsString();
  }
  return riga;
}

bool TAnagraficaLogica::Elimina() {
  if (!FStato->HaRigaCorrente()) return false;
  // The key is read before the question, so the row deleted is the one that was checked.
  const int id = FLista->FieldByName("ID")->AsInteger();
  if (!Verifica(RifiutoElimina(id))) return false;
  if (!ConfirmDelete(DomandaElimina())) return false;
  EliminaRiga(id);
  Aggiorna();
  return true;
}

// The shared empty string is static so that the returned reference stays valid when the column is
// absent.
const std::string& TAnagraficaLogica::Testo(const TDati& dati, const std::string& colonna) {
  static const std::string vuoto;
  const auto trovato = dati.find(colonna);
  return trovato == dati.end() ? vuoto : trovato->second;
}

TAnagraficaLogica::TDati TAnagraficaLogica::TestiDaSalvare(const TDati& dati) const {
  TDati testi;
  for (const TCampoAnagrafica& campo : FCampi)
    testi[campo.Colonna] =
        LeggiTesto(Testo(dati, campo.Colonna), campo.Etichetta, "ed" + campo.Colonna);
  return testi;
}

bool TAnagraficaLogica::VerificaCognome(const TDati& dati) {
  return Verifica(!TrimView(Testo(dati, "COGNOME")).empty(), "Inserire il cognome.");
}

bool TAnagraficaLogica::Verifica(bool valido, const char* messaggio) {
  if (!valido) DialogService().ShowMessage(messaggio);
  return valido;
}

// An empty string means there is no code to store, while nullopt means the save must stop. The two
// outright refusals come before the question, so the user is not asked to confirm a code that
// would be refused anyway.
std::optional<std::string> TAnagraficaLogica::CodiceFiscaleDaSalvare(const TDati& dati) {
  const std::string codice = CodiceFiscaleNormalizzato(Testo(dati, "CODICEFISCALE"));
  if (codice.empty()) return codice;
  if (codice.size() > kLunghezzaCodiceFiscale) {
    DialogService().ShowMessage("Il codice fiscale " + codice + " ha più di " +
                                std::to_string(kLunghezzaCodiceFiscale) + " caratteri.");
    return std::nullopt;
  }
  // A new row has no key yet, so 0 stands in for it.
  const int riga = FStato->Nuovo() ? 0 : FStato->Chiave();
  if (const auto titolare = TitolareCodiceFiscale(FTabella, codice, riga)) {
    DialogService().ShowMessage("Il codice fiscale " + codice + " è già registrato per " +
                                *titolare + ".");
    return std::nullopt;
  }
  if (!SalvareComunque(CodiceFiscaleValido(codice), "Il codice fiscale", codice))
    return std::nullopt;
  return codice;
}

// A valid code short-circuits, and no question is shown.
bool TAnagraficaLogica::SalvareComunque(bool valido, const std::string& soggetto,
                                        const std::string& codice) {
  return valido || AskDefaultNo(soggetto + " " + codice + " non risulta valido. Salvare comunque?");
}

bool TAnagraficaLogica::Verifica(const std::string& rifiuto) {
  if (!rifiuto.empty()) DialogService().ShowMessage(rifiuto);
  return rifiuto.empty();
}

TCampoAnagrafica CampoTesto(const std::string& tabella, const std::string& colonna,
                            const std::string& etichetta) {
  return {colonna, etichetta, LarghezzaColonna(tabella, colonna)};
}

// The tax code takes its own typing limit instead of the column's width, since its text is
// normalised before its length is checked.
std::vector<TCampoAnagrafica> CampiPersona(const std::string& tabella) {
  return {
      CampoTesto(tabella, "COGNOME", "Cognome"),
      CampoTesto(tabella, "NOME", "Nome"),
      {"CODICEFISCALE", "Codice fiscale", kLunghezzaCodiceFiscaleDigitato},
      CampoTesto(tabella, "INDIRIZZO", "Indirizzo"),
      CampoTesto(tabella, "CAP", "CAP"),
      CampoTesto(tabella, "COMUNE", "Comune"),
      CampoTesto(tabella, "PROVINCIA", "Provincia"),
      CampoTesto(tabella, "TELEFONO", "Telefono"),
      CampoTesto(tabella, "EMAIL", "Email"),
  };
}

}  // namespace orv
