/*
 * Supplies the dialogs of the report seam: one static Qt implementation, and a pointer that takes
 * its place while it is not null. Callers go through the accessor, so an installed seam serves
 * from the next call on.
 */
#include "platform/report/ReportUiSeam.h"

#include <QMessageBox>
#include <QPrintDialog>

namespace orv {

namespace {

class TQtReportUiSeam : public TReportUiSeam {
public:
  void ShowModal(QDialog& form) override { form.exec(); }

  std::unique_ptr<QPrinter> ChoosePrinter(QWidget* parent, int pageCount) override {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setFromTo(1, pageCount);
    QPrintDialog dialog(printer.get(), parent);
    dialog.setMinMax(1, pageCount);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    // On cancel the unique_ptr destroys the printer, declared before the dialog that points to it
    // and so destroyed after it.
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    return printer;
  }

  void ShowError(QWidget* parent, const std::string& message) override {
    QMessageBox::critical(parent, QStringLiteral("Errore"), QString::fromStdString(message));
  }
};

TQtReportUiSeam QtSeam;
TReportUiSeam* Installed = nullptr;

}  // namespace

TReportUiSeam& ReportUiSeam() { return Installed ? *Installed : QtSeam; }

void SetReportUiSeam(TReportUiSeam* seam) { Installed = seam; }

}  // namespace orv
