// The contract guide: the page pictures of one guide year, kept beside the program in
// "Documenti/CCNL_Lavoro_Domestico_<year>_Pagine/" as "Pagina-1.png", "Pagina-2.png", ...; the first
// number without a file ends the guide. The logic finds the pages, lays them out one under the
// other and says what is missing; reading and showing the pictures is the page area's job, which
// the view gives it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orv {

// A page picture's size, in pixels.
struct TDimensioniPagina {
  int Width = 0;
  int Height = 0;
};

// A page's place in the page area, in pixels.
struct TPosizionePagina {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool operator==(const TPosizionePagina&) const = default;
};

// Where a picture of `pagina` size goes in an area `larghezzaClient` wide, with its top at `top`:
// a picture wider than the area less 40 pixels is shown that wide, its height scaled in
// proportion (rounded, halves to even); it is centred, its left edge never nearer than 10 pixels.
// An area narrower than 41 pixels still shows a picture 1 pixel wide, never a negative size.
TPosizionePagina PosizionePagina(int larghezzaClient, int top, TDimensioniPagina pagina);

// Where the pages are read and shown.
class TAreaPagine {
public:
  virtual ~TAreaPagine() = default;
  // Reads the picture in the file; its size, or nullopt when the file is no readable picture.
  virtual std::optional<TDimensioniPagina> LeggiPagina(const std::string& percorso) = 0;
  // Shows the picture read last at `posizione`.
  virtual void MostraPagina(const TPosizionePagina& posizione) = 0;
};

class TSintesiContrattualeLogica {
public:
  // The guide years offered, in order: "2026".
  static const std::vector<std::string>& Anni();
  // The page folder of a year under the program folder, ending in "/".
  static std::string CartellaPagine(const std::string& anno);
  // The file of page `numero` in a page folder.
  static std::string FilePagina(const std::string& cartella, int numero);

  // Lays out the year's pages in `area`, which is `larghezzaClient` wide: the first at top 12, each
  // next one 16 pixels below the one before. Answers the number of pages shown. A missing folder,
  // or one without page 1, is told with a warning. A file that is no readable picture raises
  // Exception "Immagine non valida: " + its path; the pages shown before it stay.
  int CaricaPagine(const std::string& anno, int larghezzaClient, TAreaPagine& area) const;
};

}  // namespace orv
