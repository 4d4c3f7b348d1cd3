// A report seam for form tests that counts the previews a form asks for instead of showing them.
// It is the seam in force for its life; a report failure shown inside a preview fails the test.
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

  int Mostrate = 0;  // the previews asked for
};

}  // namespace orv::testing
