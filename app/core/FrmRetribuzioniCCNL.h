// TFrmRetribuzioniCCNL: the CCNL pay table, edited in its grid and with a navigator carrying all
// its buttons, at any time; an information label centred above the grid reminds the user to add
// new decorrenze rather than delete the history. A row changed and not posted is asked about when
// the form closes.
#pragma once

#include <memory>

#include "app/core/RetribuzioniCCNLLogica.h"
#include "platform/ui/Form.h"

class QLabel;
class QPushButton;

namespace orv {

class TDBGrid;
class TDBNavigator;

class TFrmRetribuzioniCCNL : public TForm {
public:
  explicit TFrmRetribuzioniCCNL(QWidget* owner = nullptr);

  TRetribuzioniCCNLLogica& Logica() { return FLogica; }

  QLabel* lblInfo;
  TDBGrid* grd;
  TDBNavigator* Navigator;
  QPushButton* btnChiudi;

protected:
  bool HasUnsavedChanges() const override;
  bool SaveChanges() override;
  void DiscardChanges() override;

private:
  void FormCreate();
  void Chiudi() { close(); }

  TRetribuzioniCCNLLogica FLogica;
};

std::unique_ptr<TForm> CreaFrmRetribuzioniCCNL(QWidget* owner);

}  // namespace orv
