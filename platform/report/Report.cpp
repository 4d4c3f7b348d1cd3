/*
 * Takes a report from its template to prepared pages and on to the preview, the printer or a PDF.
 * Loading replaces pages and variables, preparing lays them out into FPrepared, and the outputs
 * work from FPrepared, filling it on demand through RequirePrepared. FIsPrepared says whether that
 * layout stands; adding a page or setting a variable does not reset it, so such changes show only
 * after PrepareReport runs with clearLastReport true.
 */
#include "platform/report/Report.h"

#include "platform/os/FileSystem.h"
#include "platform/os/ReplaceFile.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPreviewForm.h"
#include "platform/report/ReportPrinter.h"
#include "platform/report/ReportUiSeam.h"
#include "platform/report/TemplateLoader.h"

namespace orv {

namespace {

std::string ReadTemplate(const std::string& fileName) {
  try {
    std::unique_ptr<TFile> file = FileSystem().OpenFile(fileName, fmOpenRead | fmShareDenyWrite);
    const int64_t size = file->GetSize();
    // Checked before a buffer of that size is allocated.
    if (size > MaxTemplateSize)
      throw EReportError(fileName + ": the template is larger than " +
                         std::to_string(MaxTemplateSize) + " bytes");
    std::string text(size_t(size), '\0');
    int64_t done = 0;
    while (done < size) {
      const int32_t read = file->Read(text.data() + done, int32_t(size - done));
      // A file that yields less than its size ends the loop, and the text is cut to what was read.
      if (read <= 0) break;
      done += read;
    }
    text.resize(size_t(done));
    return text;
  } catch (const EReportError&) {
    throw;
  } catch (const Exception& error) {
    throw EReportError("Cannot read the template " + fileName + ": " + error.Message);
  }
}

// The file name without its folder and extension.
std::string BaseName(const std::string& fileName) {
  const size_t slash = fileName.find_last_of("/\\");
  std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  const size_t dot = name.rfind('.');
  // archive/modulo.v2.fr3 gives modulo.v2; .fr3 keeps its name, as a dot in front starts no
  // extension.
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

bool TfrxReport::LoadFromFile(const std::string& fileName) {
  // The old report goes first, so a missing file or a failed parse leaves the report empty, not
  // with the former pages.
  FPages.clear();
  FVariables.Clear();
  FOptions.SetName("");
  FFileName.clear();
  FPrepared = {};
  FIsPrepared = false;
  FWarnings.clear();
  if (!FileSystem().FileExists(fileName)) return false;
  TReportTemplate loaded;
  ParseReportTemplate(fileName, ReadTemplate(fileName), loaded);
  FPages = std::move(loaded.Pages);
  FVariables = std::move(loaded.Variables);
  FOptions.SetName(loaded.Name);
  FFileName = fileName;
  return true;
}

void TfrxReport::SetVariable(const std::string& name, const std::string& expression) {
  FVariables.Set(name, expression);
}

TfrxReportPage& TfrxReport::AddPage() {
  FPages.push_back(std::make_unique<TfrxReportPage>());
  return *FPages.back();
}

bool TfrxReport::PrepareReport(bool clearLastReport) {
  if (FPages.empty()) return false;
  if (FIsPrepared && !clearLastReport) return true;
  // If the layout throws, the flag stays false and the next output prepares again.
  FIsPrepared = false;
  FPrepared.Title = FOptions.Name().empty() ? BaseName(FFileName) : FOptions.Name();
  FPrepared.Pages = LayoutReport(FPages, FVariables, FWarnings);
  FIsPrepared = true;
  return true;
}

void TfrxReport::RequirePrepared(const char* action) {
  if (FIsPrepared) return;
  if (!PrepareReport())
    throw EReportError(std::string("Cannot ") + action + " the report: it has no pages" +
                       (FFileName.empty() ? std::string() : " (" + FFileName + ")"));
}

void TfrxReport::ShowReport(bool clearLastReport) {
  if (clearLastReport) FIsPrepared = false;
  RequirePrepared("show");
  ShowPreparedReport();
}

void TfrxReport::ShowPreparedReport() {
  RequirePrepared("show");
  TReportPreviewForm form(FPrepared);
  ReportUiSeam().ShowModal(form);
}

void TfrxReport::Print() {
  RequirePrepared("print");
  PrintReport(FPrepared, nullptr);
}

bool TfrxReport::Export(TfrxPDFExport& filter) {
  RequirePrepared("export");
  if (filter.FileName().empty()) throw EReportError("The PDF export has no file name");
  try {
    // The PDF is rendered in full before ReplaceFileContents is entered, so an error in drawing
    // leaves the target untouched.
    ReplaceFileContents(filter.FileName(), RenderPdf(FPrepared));
  } catch (const EReplaceFileError& error) {
    throw EReportError(error.Message);
  }
  return true;
}

}  // namespace orv
