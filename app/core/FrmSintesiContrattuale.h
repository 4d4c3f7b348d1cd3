// TFrmSintesiContrattuale: the operating guide to the domestic-work contract, shown as a column of
// page pictures in a scroll area. The pages are laid out when the form shows, when the year
// changes and on "Ricarica"; resizing the form leaves them where they are until the next load.
#pragma once

#include <QImage>
#include <memory>

#include "app/core/SintesiContrattualeLogica.h"
#include "platform/ui/Form.h"

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace orv {

class TFrmSintesiContrattuale : public TForm, private TAreaPagine {
public:
  explicit TFrmSintesiContrattuale(QWidget* owner = nullptr);

  QWidget* pnlTop;
  QLabel* lblTitolo;
  QLabel* lblAnno;
  QComboBox* cmbAnno;
  QPushButton* btnRicarica;
  QPushButton* btnChiudi;
  QScrollArea* ScrollBox1;

  // The widget inside the scroll area that holds the page pictures, one child per page in order.
  QWidget* Pagine() const { return FPagine; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  void FormCreate();
  void FormShow();
  void cmbAnnoChange();
  void btnRicaricaClick();
  void btnChiudiClick();
  std::string CartellaPagine() const;
  // Frees the page pictures, last to first.
  void SvuotaPagine();
  void CaricaPagine();

  std::optional<TDimensioniPagina> LeggiPagina(const std::string& percorso) override;
  void MostraPagina(const TPosizionePagina& posizione) override;

  TSintesiContrattualeLogica FLogica;
  QWidget* FPagine;
  QImage FPaginaLetta;  // the picture LeggiPagina read last, until it is shown
};

std::unique_ptr<TForm> CreaFrmSintesiContrattuale(QWidget* owner);

}  // namespace orv
