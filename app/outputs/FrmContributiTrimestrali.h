// TFrmContributiTrimestrali: the quarterly INPS contributions of a relationship. The user picks a
// relationship, a year and a quarter, computes the quarter from the saved payslips (a row per
// month and the totals), marks it paid or unpaid, previews or files its prospectus and, for
// paying through pagoPA, shows the notice data, opens the INPS page and files the notice and the
// receipt downloaded from the portal. The same form opens in its pagoPA mode from the pagoPA
// command.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/outputs/ContributiTrimestraliLogica.h"
#include "platform/ui/Form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orv {

class TStringGrid;

class TFrmContributiTrimestrali : public TForm {
public:
  // The year and quarter of the clock's today, the grid shaped, the relationships listed; nothing
  // is computed.
  explicit TFrmContributiTrimestrali(QWidget* owner);

  // The pagoPA mode: its caption, the notice code focused, "Prepara pagoPA" the default button.
  void ModalitaPagoPA();

  QComboBox* cbRapporto;
  QLineEdit* edAnno;
  QComboBox* cbTrimestre;
  QPushButton* btnElabora;
  QLabel* lblInfo;
  TStringGrid* Grid;
  QLabel* lblTotali;
  QLabel* lblScadenza;
  QLabel* lblPagamento;
  QPushButton* btnPagato;
  QPushButton* btnNonPagato;
  QPushButton* btnAnteprima;
  QPushButton* btnPDF;
  QLabel* lblPagoPA;
  QLineEdit* edCodiceAvviso;
  QPushButton* btnPreparaPagoPA;
  QPushButton* btnPortaleINPS;
  QPushButton* btnAcquisisciPagoPA;
  QPushButton* btnApriPagoPA;
  QLabel* lblRicevuta;
  QLineEdit* edRifPagamento;
  QPushButton* btnAcquisisciRicevuta;
  QPushButton* btnApriRicevuta;
  QPushButton* btnChiudi;

  const TContributiTrimestraliLogica& Logica() const { return FLogica; }

private:
  void CostruisciGriglia();
  // The relationship, year and quarter the controls select now.
  TTrimestre TrimestreSelezionato() const;
  // Hands the typed notice code and payment reference to the logic, runs `azione` on the
  // selected quarter and shows what the logic holds afterwards, also when it raised.
  void Esegui(const std::function<void(const TTrimestre&)>& azione);
  void Mostra();

  void Elabora();
  void btnPagatoClick();
  void btnNonPagatoClick();
  void btnAnteprimaClick();
  void btnPDFClick();
  void btnPreparaPagoPAClick();
  void btnPortaleINPSClick();
  void btnAcquisisciPagoPAClick();
  void btnApriPagoPAClick();
  void btnAcquisisciRicevutaClick();
  void btnApriRicevutaClick();

  TContributiTrimestraliLogica FLogica;
};

std::unique_ptr<TForm> CreaFrmContributiTrimestrali(QWidget* owner);
// The form for a command: "ModalitaPagoPA" switches it to its pagoPA mode, "" keeps the ordinary
// one; any other mode raises std::logic_error.
std::unique_ptr<TForm> CreaFrmContributiTrimestraliModalita(QWidget* owner,
                                                            const std::string& modalita);

}  // namespace orv
