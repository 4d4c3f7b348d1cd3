// The PDF export filter of a report and the PDF writer behind it. The PDF is made in memory (A4
// pages, vector text in the Liberation faces, fonts embedded, the report's title) and written with
// ReplaceFileContents, so an existing file is either replaced whole or left as it was.
#pragma once

#include <string>

#include "platform/report/PreparedReport.h"

namespace orv {

class TfrxPDFExport {
public:
  void SetFileName(std::string fileName) { FFileName = std::move(fileName); }
  const std::string& FileName() const { return FFileName; }
  // Dialogs and opening the result belong to the program's shell: only false is accepted, and
  // true raises EReportError.
  void SetShowDialog(bool show);
  void SetOpenAfterExport(bool open);

private:
  std::string FFileName;
};

// The PDF document of the prepared pages.
std::string RenderPdf(const TPreparedReport& report);

}  // namespace orv
