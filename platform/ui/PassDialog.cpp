/*
 * Builds a small fixed dialog on TForm and runs it for one answer. The constructor ties OK and
 * Cancel to modal results, so no click handlers of its own are needed, and ShowPasswordDialog
 * reads the edit after the run.
 */
#include "platform/ui/PassDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orv {

TOrvPassDialog::TOrvPassDialog(QWidget* parent)
    : TForm(parent),
      lbName(new QLabel(this)),
      Label1(new QLabel("Password:", this)),
      Pass(new QLineEdit(this)),
      cbOk(new QPushButton("OK", this)),
      cbCancel(new QPushButton("Cancel", this)) {
  setObjectName("OrvPassDialog");
  SetCaption("Database authentication");
  setFixedSize(216, 118);

  lbName->setObjectName("lbName");
  // As wide as the dialog, so centring the text in the label centres it over the form.
  lbName->setGeometry(0, 8, 216, 17);
  lbName->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  Label1->setObjectName("Label1");
  Label1->setGeometry(16, 36, 60, 17);
  Pass->setObjectName("Pass");
  Pass->setGeometry(80, 32, 120, 23);
  Pass->setEchoMode(QLineEdit::Password);
  cbOk->setObjectName("cbOk");
  cbOk->setGeometry(32, 80, 75, 25);
  cbCancel->setObjectName("cbCancel");
  cbCancel->setGeometry(112, 80, 75, 25);

  SetDefaultButton(cbOk);
  SetCancelButton(cbCancel);
  SetButtonModalResult(cbOk, mrOK);
  SetButtonModalResult(cbCancel, mrCancel);
  SetActiveControl(Pass);
}

bool ShowPasswordDialog(const std::string& name, std::string& password) {
  TOrvPassDialog dialog;
  dialog.Pass->clear();
  dialog.lbName->setText(QString::fromStdString(name));
  // The dialog lives on the stack, so its text must be read before returning; `password` is
  // written after OK alone.
  if (dialog.ShowModal() != mrOK) return false;
  password = dialog.Pass->text().toStdString();
  return true;
}

}  // namespace orv
