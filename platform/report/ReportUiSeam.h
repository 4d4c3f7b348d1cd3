// The one place where the report layer meets the user: showing the preview modally, choosing a
// printer, and reporting a failure that happened inside the preview (no exception crosses the
// preview's event loop). Qt's own dialogs serve by default; the program's dialog service or a
// test installs another.
#pragma once

#include <QDialog>
#include <QPrinter>

#include <memory>
#include <string>

namespace orv {

class TReportUiSeam {
public:
  virtual ~TReportUiSeam() = default;
  // Shows the form modally and returns when it is closed.
  virtual void ShowModal(QDialog& form) = 0;
  // A printer set up by the user (printer, copies, page range) for a document of pageCount
  // pages, or null when the user cancels.
  virtual std::unique_ptr<QPrinter> ChoosePrinter(QWidget* parent, int pageCount) = 0;
  virtual void ShowError(QWidget* parent, const std::string& message) = 0;
};

// The seam in force: Qt's dialogs unless another was installed.
TReportUiSeam& ReportUiSeam();
// Installs a seam (nullptr restores Qt's); the caller keeps it alive while it is installed.
void SetReportUiSeam(TReportUiSeam* seam);

}  // namespace orv
