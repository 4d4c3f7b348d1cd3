// TArchivioCedoliniLogica: the logic of the payslip archive, the PDFs the payslip print files
// under "CedoliniPDF" beside the program as <year>/<employer>/<worker>/<file>. It reads the
// folder tree only, never the database: the folders of each level and the PDF files of a worker,
// each list ordered by name ignoring case (the system lists a folder in no order), and it hands
// a chosen file to the desktop to be shown or printed, or opens its folder. A name the user has
// not chosen is "". No Qt header.
#pragma once

#include <string>
#include <vector>

namespace orv {

// What the user has chosen, level by level; "" for a level with nothing chosen.
struct TSceltaArchivio {
  std::string Anno;
  std::string Datore;
  std::string Lavoratore;
  std::string File;
};

class TArchivioCedoliniLogica {
public:
  // The archive's root, made when it is missing.
  TArchivioCedoliniLogica();

  // ProgramFolder() + "CedoliniPDF".
  const std::string& Radice() const { return FRoot; }

  // The folders of the root (the years), of a year (the employers), of an employer (the
  // workers); none when a level above is not chosen or the folder is missing.
  std::vector<std::string> Anni() const;
  std::vector<std::string> Datori(const TSceltaArchivio& scelta) const;
  std::vector<std::string> Lavoratori(const TSceltaArchivio& scelta) const;
  // The files of the worker's folder whose names end in ".pdf" in any case; subfolders are not
  // searched.
  std::vector<std::string> File(const TSceltaArchivio& scelta) const;

  // The full path of the chosen file; "" when no file is chosen.
  std::string FileSelezionato(const TSceltaArchivio& scelta) const;

  // Opens the chosen file in the desktop's PDF viewer; "Selezionare un cedolino." without one.
  void Visualizza(const TSceltaArchivio& scelta) const;
  // After a Yes to the question, sends the chosen file to the default printer and says so when
  // the desktop cannot; "Selezionare un cedolino." without one.
  void Ristampa(const TSceltaArchivio& scelta) const;
  // Opens the folder of the chosen file, else the worker's folder when every level is chosen,
  // else the root; the folder is made first when it is missing.
  void ApriCartella(const TSceltaArchivio& scelta) const;

private:
  // The entries of `cartella` that are folders (or not), ordered by name ignoring case.
  static std::vector<std::string> Elenco(const std::string& cartella, bool cartelle);
  std::string CartellaLavoratore(const TSceltaArchivio& scelta) const;

  std::string FRoot;
};

}  // namespace orv
