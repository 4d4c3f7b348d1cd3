// TDocumentiAssunzioneLogica: the logic of the hiring documents. It lists every relationship (the
// newest hire first), composes the hiring letter or the individual contract of a relationship as
// paragraphs for the editor, files the editor's text as rich text, and fills the letter's or the
// contract's template for the preview and the PDF. The files go to the program folder's
// "DocumentiAssunzione/<hire year>/<surname_first name>/", the worker's level cleaned as the
// dossier cleans it, so that no stored name leads outside and the dossier finds them. The form
// writes nothing to the database. No Qt header.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/ElencoRapporti.h"
#include "app/outputs/DatiAssunzione.h"
#include "app/outputs/TestiAssunzione.h"

namespace orv {

class TfrxReport;

class TDocumentiAssunzioneLogica {
public:
  // The names of the two documents, which begin their files' names and choose their templates.
  static constexpr const char* kLettera = "Lettera_Assunzione";
  static constexpr const char* kContratto = "Contratto_Assunzione";

  // Reads the relationships.
  TDocumentiAssunzioneLogica();

  const TElencoRapporti& Rapporti() const { return FRapporti; }

  // The relationship's document data; false after "Selezionare un rapporto di lavoro." for
  // relationship 0, and false without a message when its rows are missing.
  bool CaricaDati(int idRapporto, TDatiDocumento& dati) const;

  // The letter or the contract of the relationship, remembered as the document in the editor
  // (its kind and its relationship); nothing, and nothing remembered, when the data do not load.
  std::optional<std::vector<TParagrafo>> ComponiLettera(int idRapporto);
  std::optional<std::vector<TParagrafo>> ComponiContratto(int idRapporto);
  // The kind of the document composed last ("" before any).
  const std::string& TipoDocumento() const { return FTipoDocumento; }

  // Writes the document's file at the path it is given.
  using TScriviDocumento = std::function<void(const std::string& percorso)>;
  // Files the editor's text: "Generare prima il documento." when the editor is empty; otherwise
  // under the relationship the text was composed for (the selected one when none was), in the
  // folder of its hire year, as <kind>_<yyyymmdd_hhnnss>.rtf written by `scrivi`, and says where.
  // A hire date that is no date raises EConvertError before anything is made.
  void SalvaRTF(int idSelezionato, bool editorVuoto, const TScriviDocumento& scrivi) const;

  // The template of `tipo` ("ContrattoAssunzione.fr3" unless it is the letter) filled with the
  // relationship's data, which are also handed back; null after the data's message or
  // "Modello FastReport non trovato:\n" + its path.
  std::unique_ptr<TfrxReport> PreparaReport(int idRapporto, const std::string& tipo,
                                            TDatiDocumento& dati) const;
  // The preview and the PDF of the document kind composed last, for the relationship selected
  // now: "Generare prima la lettera o il contratto." before any. The PDF goes to the folder of
  // the hire year (today's when the hire date is no date) as <kind>_<yyyymmdd_hhnnss>.pdf.
  void Anteprima(int idRapporto) const;
  void SalvaPDF(int idRapporto) const;

private:
  std::optional<std::vector<TParagrafo>> Componi(
      int idRapporto, const char* tipo,
      std::vector<TParagrafo> (*testo)(const TDatiDocumento&));
  bool DocumentoComposto() const;

  TElencoRapporti FRapporti;
  std::string FTipoDocumento;
  int FRapportoComposto = 0;  // the relationship the editor's text was composed for
};

}  // namespace orv
