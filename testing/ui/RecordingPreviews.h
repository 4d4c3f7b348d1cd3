// A report seam for tests: every preview a report would show is recorded (its window title, the
// report's name) instead of shown. Choosing a printer answers none, and a failure reported inside
// a preview fails the test. It is the seam in force for its whole life.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/report/ReportUiSeam.h"

namespace orv::testing {

class TRecordingPreviews : public TReportUiSeam {
public:
  TRecordingPreviews() { SetReportUiSeam(this); }
  ~TRecordingPreviews() override { SetReportUiSeam(nullptr); }
  TRecordingPreviews(const TRecordingPreviews&) = delete;
  TRecordingPreviews& operator=(const TRecordingPreviews&) = delete;

  void ShowModal(QDialog& form) override { Shown.push_back(form.windowTitle().toStdString()); }
  std::unique_ptr<QPrinter> ChoosePrinter(QWidget*, int) override { return nullptr; }
  void ShowError(QWidget*, const std::string& message) override { ADD_FAILURE() << message; }

  // The titles of the previews shown, in order.
  std::vector<std::string> Shown;
};

}  // namespace orv::testing
