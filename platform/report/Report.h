// A report: pages of bands and memos, from a template file or built in code, its variables, and
// what can be done with it: prepare (lay out), preview, print and export to PDF. Text is UTF-8.
// Needs a running QApplication (fonts; the preview also needs widgets).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/report/PdfExport.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportObjects.h"
#include "platform/report/ReportVariables.h"

namespace orv {

class TfrxReportOptions {
public:
  void SetName(std::string name) { FName = std::move(name); }
  const std::string& Name() const { return FName; }

private:
  std::string FName;
};

class TfrxReport {
public:
  // Loads a template, replacing what the report held. A file that does not exist answers false
  // and leaves the report empty; an unreadable or malformed one raises EReportError.
  bool LoadFromFile(const std::string& fileName);

  // Sets a declared variable (names ignore ASCII case) from a single-quoted literal with inner
  // quotes doubled; anything else, or an undeclared name, raises EReportError.
  void SetVariable(const std::string& name, const std::string& expression);
  const TReportVariables& Variables() const { return FVariables; }

  // Adds a page owned by the report, for a report built in code.
  TfrxReportPage& AddPage();
  const std::vector<std::unique_ptr<TfrxReportPage>>& Pages() const { return FPages; }

  TfrxReportOptions& GetReportOptions() { return FOptions; }

  // Lays the report out; false only when it has no pages. With clearLastReport false an earlier
  // preparation is kept when there is one.
  bool PrepareReport(bool clearLastReport = true);
  // Prepares the report and shows the preview modally through the report seam; a report without
  // pages raises EReportError.
  void ShowReport(bool clearLastReport = true);
  // Shows the preview of the last preparation.
  void ShowPreparedReport();
  // Prints through the printer the report seam hands out (preparing first when needed).
  void Print();
  // Writes the prepared report (prepared now when it was not) as PDF to the filter's file; true
  // once the file is in place. Failures raise EReportError.
  bool Export(TfrxPDFExport& filter);

  // What the last preparation clipped.
  const std::vector<std::string>& GetWarnings() const { return FWarnings; }
  const TPreparedReport& PreparedReport() const { return FPrepared; }

private:
  void RequirePrepared(const char* action);

  std::vector<std::unique_ptr<TfrxReportPage>> FPages;
  TReportVariables FVariables;
  TfrxReportOptions FOptions;
  std::string FFileName;  // the template's, for the title when the report names none
  TPreparedReport FPrepared;
  bool FIsPrepared = false;
  std::vector<std::string> FWarnings;
};

}  // namespace orv
