/*
 * Keeps the main window's commands in one function-local table that lookups and registrations
 * share. ComandiMain and ComandoMain hand out read-only references into it, while both
 * RegistraFormComando overloads reach an entry through Trova and change nothing but its factory.
 * Since no entry is added or removed once the table is built, those references stay valid while
 * the program runs, and a factory registered later shows through them.
 */
#include "app/core/ComandiMain.h"

#include <stdexcept>
#include <utility>

#include "platform/ui/Form.h"

namespace orv {

namespace {

std::vector<TComandoMain>& Tabella() {
  // Built on the first call, so a registration that runs before main still finds the entries in
  // place.
  static std::vector<TComandoMain> tabella = {
      {"&Anagrafiche", "&Datori di lavoro", "mnuDatoriClick", "", {}},
      {"&Anagrafiche", "&Lavoratori domestici", "mnuLavoratoriClick", "", {}},
      {"&Anagrafiche", "&Rapporti di lavoro", "mnuRapportiClick", "", {}},
      {"&Anagrafiche", "Documenti di &assunzione", "mnuDocumentiAssunzioneClick", "", {}},
      {"&Anagrafiche", "&Fascicolo lavoratore", "mnuFascicoloClick", "", {}},
      {"&Anagrafiche", "&Variazioni rapporto", "mnuVariazioniClick", "", {}},
      {"&Anagrafiche", "&Orario settimanale", "mnuOrarioClick", "", {}},
      {"&Tabelle", "&Voci paga", "mnuVociPagaClick", "", {}},
      {"&Tabelle", "&Causali presenze", "mnuCausaliClick", "", {}},
      {"&Tabelle", "&Festività", "mnuFestivitaClick", "", {}},
      {"&Tabelle", "Contributi &INPS", "mnuContributiDomesticiClick", "", {}},
      {"&CCNL", "&Retribuzioni CCNL", "mnuRetribuzioniClick", "", {}},
      {"&CCNL", "&Guida CCNL Lavoro Domestico 2026", "mnuGuidaCCNLClick", "", {}},
      {"&Elaborazioni", "&Presenze mensili", "mnuPresenzeClick", "", {}},
      {"&Elaborazioni", "&Calcolo cedolino", "mnuCalcoloClick", "", {}},
      {"&Elaborazioni", "Riepilogo INPS &trimestrale", "mnuRiepilogoINPSClick", "", {}},
      {"&Elaborazioni", "pagoPA contributi &INPS", "mnuPagoPAClick", "ModalitaPagoPA", {}},
      {"&Elaborazioni", "&Gestione TFR e rivalutazione", "mnuTFRClick", "", {}},
      {"&Elaborazioni", "Cessazione e &liquidazione", "mnuCessazioneClick", "", {}},
      {"&Elaborazioni", "&Stampe FastReport", "mnuStampeClick", "", {}},
      {"&Operazioni annuali", "&Certificazione annuale", "mnuCertificazioneClick",
       "ModalitaCertificazione", {}},
      {"&Operazioni annuali", "&Progressivi annuali", "mnuProgressiviClick", "", {}},
      {"&Operazioni annuali", "&Scadenzario", "mnuScadenzarioClick", "", {}},
      {"&Operazioni annuali", "&Archivio cedolini PDF", "mnuArchivioClick", "", {}},
  };
  return tabella;
}

// Compares the whole name, case included, and answers the first match, so handler names must stay
// unique in the table. Callers use the result unchecked because a miss throws.
TComandoMain& Trova(std::string_view handler) {
  for (TComandoMain& comando : Tabella())
    if (comando.Handler == handler) return comando;
  throw std::logic_error("No main window command has the handler " + std::string(handler));
}

}  // namespace

const std::vector<TComandoMain>& ComandiMain() { return Tabella(); }

const TComandoMain& ComandoMain(std::string_view handler) { return Trova(handler); }

TFabbricaForm RegistraFormComando(std::string_view handler, TFabbricaForm fabbrica) {
  // The old factory is moved out as the new one goes in, so a caller can keep the answer and
  // register it again later to put it back.
  return std::exchange(Trova(handler).Fabbrica, std::move(fabbrica));
}

TFabbricaForm RegistraFormComando(std::string_view handler,
                                  std::unique_ptr<TForm> (*crea)(QWidget* owner)) {
  // Checked before anything is replaced, so a refused call leaves the factory already registered.
  // "mnuPagoPAClick" carries "ModalitaPagoPA" and is refused here; "mnuTFRClick" has no mode and
  // passes.
  if (!Trova(handler).Modalita.empty())
    throw std::logic_error("The command " + std::string(handler) +
                           " switches its form's mode: its factory must take the mode");
  // The lambda takes two parameters, which selects the other overload instead of calling this one
  // again. The mode it ignores is empty by the check above. `crea` must not be null: the wrapper
  // would still count as a factory.
  return RegistraFormComando(handler, [crea](QWidget* owner, const std::string&) {
    return crea(owner);
  });
}

}  // namespace orv
