// TFascicoloLavoratoreLogica: the logic of the worker dossier. For one relationship it gathers
// what the program knows and has filed: the summary (state, dates, last payslip, severance pay
// settled, level, job), the change history, a year's progressives of accruals and contributions
// from the saved payslips, the year's four INPS quarters, and every document filed for the worker
// in the archive folders (DocumentiFascicolo.h), which it opens on request. It prints the yearly
// worker sheet and the yearly INPS summary, in preview or archived as PDF among the worker's
// documents. It writes nothing to the database. No Qt widget header.
//
// The relationship is the index of an item of Rapporti() (none when outside the list); the year is
// the text of the year edit, trimmed, as an integer (0 when it is none).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/core/ElencoRapporti.h"
#include "app/core/TabellaTesti.h"
#include "app/outputs/DocumentiFascicolo.h"
#include "platform/os/Currency.h"

namespace orv {

class TfrxReport;

// The summary's value labels, "-" where there is nothing to show.
struct TRiepilogoFascicolo {
  std::string Stato = "-";
  std::string Assunzione = "-";
  std::string Cessazione = "-";
  std::string UltimoCedolino = "-";
  std::string TFR = "-";
  std::string Livello = "-";
  std::string Mansione = "-";
};

class TFascicoloLavoratoreLogica {
public:
  // The three grids shaped with their titles (documents: header and one empty row; progressives:
  // header and one empty row; quarters: header and four rows).
  TFascicoloLavoratoreLogica();

  // Lists every relationship by worker, a worker's newest hire first, with the folder names of
  // its worker and employer; without any the info reads "Nessun rapporto di lavoro presente.".
  void CaricaRapporti();
  const TElencoRapporti& Rapporti() const { return FRapporti; }

  // The whole refresh for a relationship: documents, summary, history, progressives and quarters
  // of the year; the info then counts the documents. Without a relationship only the documents
  // are emptied.
  void Aggiorna(int indice, const std::string& anno);
  // The year's progressives, then its quarters.
  void CaricaProgressivi(int indice, const std::string& anno);

  // "Scheda annuale" and "Anteprima INPS": the document prepared and previewed.
  void AnteprimaScheda(int indice, const std::string& anno);
  void AnteprimaINPS(int indice, const std::string& anno);
  // "Archivia scheda PDF": SchedeAnnuali/<year>/<worker>/Scheda_Annuale_<year>_<worker>.pdf,
  // replacing a copy; then the refresh and the message with the path. "PDF INPS":
  // ContributiINPS/<year>/<worker>/Riepilogo_INPS_<year>_<worker>.pdf, the message with the path,
  // then the refresh. The folder is made only once the document is ready.
  void ArchiviaScheda(int indice, const std::string& anno);
  void ArchiviaINPS(int indice, const std::string& anno);

  // Opens the document of grid row `riga` (1 for the first) through the desktop; "Selezionare un
  // documento." without one, "File non trovato: " + path when it is gone.
  void ApriDocumento(int riga) const;
  // Opens the folder of the document of grid row `riga`, or the hiring documents' root without
  // one; the folder is made when missing.
  void ApriCartella(int riga) const;

  const TTabellaTesti& Documenti() const { return FDocumenti; }
  const std::vector<std::string>& Percorsi() const { return FPercorsi; }
  const std::string& Info() const { return FInfo; }
  const TRiepilogoFascicolo& Riepilogo() const { return FRiepilogo; }
  const std::vector<std::string>& Storico() const { return FStorico; }
  const TTabellaTesti& Progressivi() const { return FProgressivi; }
  const std::string& TotaliProgressivi() const { return FTotaliProgressivi; }
  const TTabellaTesti& Contributi() const { return FContributi; }
  const std::string& TotaliContributi() const { return FTotaliContributi; }

  // The yearly sheet and INPS summary filled for a relationship and year (not yet prepared), or
  // null once the user has been told why.
  std::unique_ptr<TfrxReport> PreparaSchedaAnnuale(int indice, int anno);
  std::unique_ptr<TfrxReport> PreparaRiepilogoINPS(int indice, int anno);

  // The year a text gives, read by the numbers' reader (app/core/LetturaNumeri.h); 0 when it is no
  // year from 1900 to 2100.
  static int Anno(const std::string& testo);

private:
  int IDRapporto(int indice) const { return FRapporti.IDRapporto(indice); }
  void MostraRiepilogo(int id);
  void CaricaStorico(int id);
  void LeggiProgressivi(int id, int anno);
  void LeggiContributi(int id, int anno);
  void ElencaDocumenti(int indice);

  TElencoRapporti FRapporti;
  std::vector<TCartelleFascicolo> FCartelle;  // per item: the names the writers file under
  std::vector<std::string> FPercorsi;         // the documents listed, in grid order
  TTabellaTesti FDocumenti;
  std::string FInfo = "Documenti contrattuali e cedolini PDF archiviati";
  TRiepilogoFascicolo FRiepilogo;
  std::vector<std::string> FStorico;
  TTabellaTesti FProgressivi;
  std::string FTotaliProgressivi;
  TTabellaTesti FContributi;
  Currency FDovutoAnno, FVersatoAnno;  // the quarters' totals as shown
  std::string FTotaliContributi;
};

}  // namespace orv
