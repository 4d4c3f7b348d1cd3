// The report previews of a test counted instead of shown: the report seam in force for the
// object's life. A failure reported inside a preview fails the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/report/ReportUiSeam.h"

namespace orv::testing {

class TAnteprimeContate : public TReportUiSeam {
public:
  TAnteprimeContate() { SetReportUiSeam(this); }
  ~TAnteprimeContate() override { SetReportUiSeam(nullptr); }
  TAnteprimeContate(const TAnteprimeContate&) = delete;
  TAnteprimeContate& operator=(const TAnteprimeContate&) = delete;

  void ShowModal(QDialog&) override { ++Mostrate; }
  std::unique_ptr<QPrinter> ChoosePrinter(QWidget*, int) override { return nullptr; }
  void ShowError(QWidget*, const std::string& message) override { ADD_FAILURE() << message; }

  int Mostrate = 0;
};

}  // namespace orv::testing
