/*
 * Builds the printing form and passes each button press on to FLogica, which makes the documents.
 * The constructor lays out the controls, then FormCreate fills month and year, connects the
 * buttons and loads the relationships into the combo. A document button reads the controls afresh
 * through Selezione() at the moment of the click, so nothing about the choice is stored in the
 * form. The two functions at the end create the form for callers that know it as a TForm, one of
 * them with a mode.
 */
#include "app/outputs/FrmStampeFastReport.h"

#include <initializer_list>
#include <stdexcept>

#include "app/core/Controllo.h"
#include "app/core/ControlliForm.h"
#include "app/core/LetturaNumeriVista.h"
#include "app/core/SelettoreRapporto.h"
#include "platform/ui/Application.h"
#include "platform/ui/Binders.h"

namespace orv {

namespace {

// One column per document: preview above, PDF below.
constexpr int kColonne[] = {16, 274, 532};
// The two rows of buttons: 104 plus the height of 32 ends at 136, 8 pixels above the PDF row.
constexpr int kAnteprima = 104;
constexpr int kPDF = 144;

// With a width of 236 the columns leave gaps of 22 (16 + 236 = 252, the next starts at 274), and
// the last ends at 768, 16 short of the form's 784.
QRect PostoPulsante(int colonna, int riga) { return {kColonne[colonna], riga, 236, 32}; }

QLabel* Etichetta(QWidget* form, const char* nome, const char* testo, QRect posto) {
  auto* etichetta = CreaControllo<QLabel>(form, nome, posto);
  etichetta->setText(testo);
  return etichetta;
}

}  // namespace

// Guard wraps FormCreate so that a list that cannot be read shows an error and still leaves a
// usable form. Controls must exist before FormCreate, which fills and connects them.
TFrmStampeFastReport::TFrmStampeFastReport(QWidget* owner, TPreparazioniStampa preparazioni)
    : TForm(owner), FLogica(std::move(preparazioni)) {
  setObjectName("FrmStampeFastReport");
  SetCaption("Stampe FastReport - modelli FR3");
  QFont carattere = font();
  carattere.setPixelSize(12);  // 9 points on a screen of 96 dots an inch
  setFont(carattere);
  SetClientSize(784, 255);

  lblRapporto = Etichetta(this, "lblRapporto", "Rapporto", {16, 19, 70, 20});
  cbRapporto = CreaControllo<QComboBox>(this, "cbRapporto", {90, 16, 500, 26});
  lblMese = Etichetta(this, "lblMese", "Mese", {16, 59, 70, 20});
  cbMese = CreaControllo<QComboBox>(this, "cbMese", {90, 56, 150, 26});
  lblAnno = Etichetta(this, "lblAnno", "Anno", {264, 59, 40, 20});
  edAnno = CreaControllo<QLineEdit>(this, "edAnno", {310, 56, 80, 26});
  btnCedolino = CreaPulsante(this, "btnCedolino", "Anteprima cedolino", PostoPulsante(0, kAnteprima));
  btnCedolinoPDF = CreaPulsante(this, "btnCedolinoPDF", "Cedolino PDF", PostoPulsante(0, kPDF));
  btnLiquidazione =
      CreaPulsante(this, "btnLiquidazione", "Anteprima liquidazione", PostoPulsante(1, kAnteprima));
  btnLiquidazionePDF =
      CreaPulsante(this, "btnLiquidazionePDF", "Liquidazione PDF", PostoPulsante(1, kPDF));
  btnCertificazione = CreaPulsante(this, "btnCertificazione", "Certificazione annuale",
                                   PostoPulsante(2, kAnteprima));
  btnCertificazionePDF =
      CreaPulsante(this, "btnCertificazionePDF", "Certificazione PDF", PostoPulsante(2, kPDF));
  btnChiudi = CreaPulsante(this, "btnChiudi", "Chiudi", {652, 207, 116, 32});
  Guard([this] { FormCreate(); });
}

void TFrmStampeFastReport::FormCreate() {
  PreparaMeseAnno(*cbMese, *edAnno);
  // The document buttons run inside LeggendoNumeri because Selezione() reads the typed year, which
  // raises ENumeroNonValido on text that is no number. Closing reads no number and goes without
  // it.
  OnClick(btnCedolino, [this] { LeggendoNumeri(*this, [this] { btnCedolinoClick(); }); });
  OnClick(btnCedolinoPDF, [this] { LeggendoNumeri(*this, [this] { btnCedolinoPDFClick(); }); });
  OnClick(btnLiquidazione, [this] { LeggendoNumeri(*this, [this] { btnLiquidazioneClick(); }); });
  OnClick(btnLiquidazionePDF, [this] { LeggendoNumeri(*this, [this] { btnLiquidazionePDFClick(); }); });
  OnClick(btnCertificazione, [this] { LeggendoNumeri(*this, [this] { btnCertificazioneClick(); }); });
  OnClick(btnCertificazionePDF, [this] { LeggendoNumeri(*this, [this] { btnCertificazionePDFClick(); }); });
  OnClick(btnChiudi, [this] { btnChiudiClick(); });
  // Loading comes last: if it fails, month, year and buttons are already set up.
  FLogica.CaricaRapporti();
  MostraElenco(*cbRapporto, FLogica.Rapporti());
}

int TFrmStampeFastReport::IDRapportoSelezionato() const {
  // The orv:: prefix is needed, since the member of the same name hides the free function here.
  // The combo's rows must keep the order of Rapporti(), as SelezionaRapporto uses an index of that
  // list as a row.
  return orv::IDRapportoSelezionato(*cbRapporto, FLogica.Rapporti());
}

int TFrmStampeFastReport::AnnoSelezionato() const { return orv::AnnoSelezionato(*edAnno); }

int TFrmStampeFastReport::MeseSelezionato() const { return orv::MeseSelezionato(*cbMese); }

// Year goes before month, as in TSelezioneStampa; both are int, so a swap would still compile.
TSelezioneStampa TFrmStampeFastReport::Selezione() const {
  return {IDRapportoSelezionato(), AnnoSelezionato(), MeseSelezionato()};
}

void TFrmStampeFastReport::SelezionaRapporto(int idRapporto) {
  const int indice = FLogica.Rapporti().IndiceDi(idRapporto);
  // Passing a negative index on would clear the combo's choice instead of keeping it.
  if (indice >= 0) cbRapporto->setCurrentIndex(indice);
}

// The hidden month combo keeps its value, so Selezione() still carries a month in this mode.
void TFrmStampeFastReport::ModalitaCertificazione() {
  SetCaption("Certificazione annuale delle somme corrisposte");
  for (QWidget* controllo : std::initializer_list<QWidget*>{
           lblMese, cbMese, btnCedolino, btnCedolinoPDF, btnLiquidazione, btnLiquidazionePDF})
    controllo->hide();
  // The year takes the month's place, so that no label stands without its field.
  lblAnno->setGeometry(lblMese->geometry());
  // Only the position changes, from x 310 to 90; the field keeps its own width of 80, not the
  // combo's 150.
  edAnno->move(cbMese->pos());
  btnCertificazione->setText("Anteprima certificazione");
  btnCertificazionePDF->setText("Certificazione PDF");
}

void TFrmStampeFastReport::btnCedolinoClick() { FLogica.AnteprimaCedolino(Selezione()); }

void TFrmStampeFastReport::btnCedolinoPDFClick() { FLogica.CedolinoPDF(Selezione()); }

void TFrmStampeFastReport::btnLiquidazioneClick() { FLogica.AnteprimaLiquidazione(Selezione()); }

void TFrmStampeFastReport::btnLiquidazionePDFClick() { FLogica.LiquidazionePDF(Selezione()); }

void TFrmStampeFastReport::btnCertificazioneClick() {
  FLogica.AnteprimaCertificazione(Selezione());
}

void TFrmStampeFastReport::btnCertificazionePDFClick() { FLogica.CertificazionePDF(Selezione()); }

void TFrmStampeFastReport::btnChiudiClick() { close(); }

std::unique_ptr<TForm> CreaFrmStampeFastReport(QWidget* owner) {
  return std::make_unique<TFrmStampeFastReport>(owner);
}

std::unique_ptr<TForm> CreaFrmStampeFastReportModalita(QWidget* owner, const std::string& modalita) {
  // Checked before the form is built, so an unknown mode costs no reading of the relationships.
  if (!modalita.empty() && modalita != "ModalitaCertificazione")
    throw std::logic_error("The printing frame has no mode " + modalita);
  auto form = std::make_unique<TFrmStampeFastReport>(owner);
  // Has to follow construction, because it hides and moves controls the constructor creates.
  if (!modalita.empty()) form->ModalitaCertificazione();
  return form;
}

}  // namespace orv
