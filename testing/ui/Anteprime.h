// A report preview for tests: while it lives it is the report seam in force, counts the previews
// it is asked to show instead of showing them, chooses no printer, and fails the test on an error
// reported from inside a preview.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/report/ReportUiSeam.h"

namespace orv::testing {

class TAnteprime : public TReportUiSeam {
public:
  TAnteprime() { SetReportUiSeam(this); }
  ~TAnteprime() override { SetReportUiSeam(nullptr); }
  TAnteprime(const TAnteprime&) = delete;
  TAnteprime& operator=(const TAnteprime&) = delete;

  void ShowModal(QDialog&) override { ++Mostrate; }
  std::unique_ptr<QPrinter> ChoosePrinter(QWidget*, int) override { return nullptr; }
  void ShowError(QWidget*, const std::string& message) override { ADD_FAILURE() << message; }

  int Mostrate = 0;  // the previews asked for
};

}  // namespace orv::testing
