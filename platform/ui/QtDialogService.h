// The dialog service on Qt widgets. Each call builds its dialog through a Create* factory, which
// tests call to inspect the box before it runs, and runs it through RunModal (ModalRunner.h).
#pragma once

#include <QStringList>
#include <memory>

#include "platform/ui/DialogService.h"

class QFileDialog;
class QInputDialog;
class QMessageBox;

namespace orv {

class TQtDialogService : public TDialogService {
public:
  using TDialogService::MessageDlg;

  void ShowMessage(const std::string& text) override;
  TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                          TMsgDlgBtn defaultButton) override;
  bool InputQuery(const std::string& caption, const std::string& prompt,
                  std::string& value) override;
  std::string OpenFileName(const std::string& title, const std::string& filter,
                           const std::string& folder) override;
  std::string SaveFileName(const std::string& filter, const std::string& defaultExt,
                           const std::string& proposedName, const std::string& folder) override;

  // A box with `caption`, the icon of `type` and one button per entry of `buttons`, each
  // carrying its TModalResult in the property "modalResult"; `defaultButton` is the default
  // and EscapeResult's is the escape button.
  static std::unique_ptr<QMessageBox> CreateMessageBox(const std::string& caption,
                                                       const std::string& text, TMsgDlgType type,
                                                       TMsgDlgButtons buttons,
                                                       TMsgDlgBtn defaultButton);
  static std::unique_ptr<QInputDialog> CreateInputDialog(const std::string& caption,
                                                         const std::string& prompt,
                                                         const std::string& value);
  // The file dialogs, opening in `folder` (the program's folder for "").
  static std::unique_ptr<QFileDialog> CreateOpenDialog(const std::string& title,
                                                       const std::string& filter,
                                                       const std::string& folder);
  static std::unique_ptr<QFileDialog> CreateSaveDialog(const std::string& filter,
                                                       const std::string& defaultExt,
                                                       const std::string& proposedName,
                                                       const std::string& folder);
  // What a closed box answers: its clicked button's result, else the escape answer.
  static TModalResult BoxResult(const QMessageBox& box, TMsgDlgButtons buttons);
};

// A "text|mask|text|mask" filter as Qt's name filters: "text (masks)", the masks separated by
// blanks; a text that already ends with its masks in parentheses is kept as it is.
QStringList QtNameFilters(const std::string& filter);

// The application's title (the caption of ShowMessage); empty without an application object.
std::string ApplicationTitle();

}  // namespace orv
