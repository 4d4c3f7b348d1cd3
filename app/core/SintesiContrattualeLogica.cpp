/*
 * Finds the numbered page pictures of a guide year and stacks them down the page area.
 * CaricaPagine asks the area to read each file, passes the size to PosizionePagina for the place,
 * and has the area show the picture there before it reads the next. That order matters, because
 * the area shows whichever picture it read last.
 */
#include "app/core/SintesiContrattualeLogica.h"

#include <algorithm>

#include "platform/os/Exception.h"
#include "platform/os/FileSystem.h"
#include "platform/os/NumberText.h"
#include "platform/os/ProgramFolder.h"
#include "platform/ui/DialogService.h"

namespace orv {

namespace {

constexpr int kPrimoTop = 12;          // the first page's top
constexpr int kSpazioTraPagine = 16;   // between one page's bottom and the next one's top
constexpr int kMarginiOrizzontali = 40;  // the area's width less this is the widest a page is shown
constexpr int kSinistraMinima = 10;

void Avviso(const std::string& testo) { DialogService().MessageDlg(testo, mtWarning, {mbOK}); }

}  // namespace

TPosizionePagina PosizionePagina(int larghezzaClient, int top, TDimensioniPagina pagina) {
  // The floor of 1 keeps the width and the scaling below from going to zero or negative in a very
  // narrow area.
  const int disponibile = std::max(larghezzaClient - kMarginiOrizzontali, 1);
  TPosizionePagina posizione{0, top, pagina.Width, pagina.Height};
  if (pagina.Width > disponibile) {
    posizione.Width = disponibile;
    // The product is taken in floating point so that the fraction reaches Round: a 2020x7 page in
    // 1010 pixels gives 3.5, shown as 4.
    posizione.Height = static_cast<int>(
        Round(static_cast<double>(pagina.Height) * disponibile / pagina.Width));
  }
  // Integer division rounds toward zero, as the centring wants.
  posizione.Left = std::max((larghezzaClient - posizione.Width) / 2, kSinistraMinima);
  return posizione;
}

const std::vector<std::string>& TSintesiContrattualeLogica::Anni() {
  static const std::vector<std::string> anni{"2026"};
  return anni;
}

std::string TSintesiContrattualeLogica::CartellaPagine(const std::string& anno) {
  return ProgramFolder() + "Documenti/CCNL_Lavoro_Domestico_" + anno + "_Pagine/";
}

std::string TSintesiContrattualeLogica::FilePagina(const std::string& cartella, int numero) {
  return cartella + "Pagina-" + IntToStr(numero) + ".png";
}

int TSintesiContrattualeLogica::CaricaPagine(const std::string& anno, int larghezzaClient,
                                             TAreaPagine& area) const {
  const std::string cartella = CartellaPagine(anno);
  if (!FileSystem().DirectoryExists(cartella)) {
    Avviso("Pagine della guida CCNL non trovate:\n" + cartella);
    return 0;
  }
  int top = kPrimoTop;
  int numero = 1;
  for (;; ++numero) {
    const std::string percorso = FilePagina(cartella, numero);
    // The first missing number ends the guide, so with pages 1, 2 and 4 only two are shown.
    if (!FileSystem().FileExists(percorso)) break;
    const std::optional<TDimensioniPagina> dimensioni = area.LeggiPagina(percorso);
    if (!dimensioni) throw Exception("Immagine non valida: " + percorso);
    const TPosizionePagina posizione = PosizionePagina(larghezzaClient, top, *dimensioni);
    area.MostraPagina(posizione);
    // The height as shown counts, not the picture's own: a page at top 12 scaled to 505 puts the
    // next one at 533.
    top += posizione.Height + kSpazioTraPagine;
  }
  if (numero == 1) Avviso("Nessuna pagina disponibile per la guida CCNL " + anno + ".");
  // The loop stops on the number that has no file, one past the last page: stopping at 4 means 3
  // pages.
  return numero - 1;
}

}  // namespace orv
