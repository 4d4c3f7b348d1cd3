// The report seam of a test that counts the previews instead of showing them, installed for its
// life; no printer is ever chosen, and a failure reported through the seam fails the test.
#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QPrinter>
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

  int Mostrate = 0;  // the previews shown
};

}  // namespace orv::testing
