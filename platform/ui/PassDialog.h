// TOrvPassDialog: asks for the password of an encrypted database. ShowPasswordDialog runs it
// modally; OK stores the typed text (also an empty one) into `password` and answers True, Cancel
// and the close box leave `password` as it was and answer False.
#pragma once

#include <string>

#include "platform/ui/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace orv {

class TOrvPassDialog : public TForm {
public:
  explicit TOrvPassDialog(QWidget* parent = nullptr);

  QLabel* lbName;
  QLabel* Label1;
  QLineEdit* Pass;
  QPushButton* cbOk;
  QPushButton* cbCancel;
};

// `name` goes over the edit (the open of a database passes "").
bool ShowPasswordDialog(const std::string& name, std::string& password);

}  // namespace orv
