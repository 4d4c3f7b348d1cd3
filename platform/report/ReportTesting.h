// What the report tests share: a Qt application on the offscreen platform, the folders of the
// templates and of the reviewed page images, and the PDF tools of poppler-utils.
#pragma once

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/report/Report.h"

namespace orv::testing {

// The one QApplication of the test program, made at first use and kept for its life.
inline void EnsureApplication() {
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "report_test";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

// "Reports" beside the test binary, where the build copies the shipped templates.
inline std::string ReportsFolder() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "Reports").string();
}

// The reviewed page images, in the source tree.
inline std::string ReferenceImagesFolder() {
  const char* source = std::getenv("ORV_SOURCE_DIR");
  return std::string(source ? source : ".") + "/platform/report/testdata";
}

// Runs a shell command and returns what it wrote; a command that fails throws.
inline std::string RunTool(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run " + command);
  std::string output;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  if (::pclose(pipe) != 0) throw std::runtime_error("failed: " + command);
  return output;
}

// The path as one word of a shell command, whatever it holds (a quote in "D'Amico" too).
inline std::string Quoted(const std::string& path) {
  std::string quoted = "'";
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The framed boxes of a prepared page lying wholly above the first line reading `above` that
// hold no line of text: the rows a document left empty.
inline int EmptyFramedBoxesAbove(const TPreparedPage& page, const QString& above) {
  double limit = page.Height;
  for (const TPreparedLine& line : page.Lines)
    if (line.Text == above) limit = std::min(limit, line.Top);
  int empty = 0;
  for (const TPreparedBox& box : page.Boxes) {
    const TPreparedRect& b = box.Bounds;
    if (!box.Framed || b.Top + b.Height > limit) continue;
    const bool filled = std::any_of(page.Lines.begin(), page.Lines.end(), [&](const auto& line) {
      return !line.Text.trimmed().isEmpty() && line.X >= b.Left && line.X < b.Left + b.Width &&
             line.Top >= b.Top && line.Top < b.Top + b.Height;
    });
    empty += !filled;
  }
  return empty;
}

// The text of a PDF as pdftotext reads it, the layout kept, in UTF-8.
inline std::string PdfText(const std::string& pdf) {
  return RunTool("pdftotext -layout -enc UTF-8 " + Quoted(pdf) + " -");
}

// The text a filled report prints, exported as the PDF `pdf`: in reading order, each run of
// blanks and line ends one blank, so that a sentence reads whole wherever its lines wrap.
inline std::string ReportText(TfrxReport& report, const std::string& pdf) {
  TfrxPDFExport filter;
  filter.SetFileName(pdf);
  if (!report.PrepareReport() || !report.Export(filter)) throw std::runtime_error("not exported");
  std::string text;
  for (char c : RunTool("pdftotext -raw -enc UTF-8 " + Quoted(pdf) + " -")) {
    const bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
    if (!blank) text += c;
    else if (!text.empty() && text.back() != ' ') text += ' ';
  }
  return text;
}

// Page 1 of a PDF rendered by pdftoppm at a resolution, as an image.
inline QImage RenderPdfPage(const std::string& pdf, int dpi, const std::string& scratch) {
  const std::string prefix = scratch + "/page";
  RunTool("pdftoppm -r " + std::to_string(dpi) + " -f 1 -l 1 -png -singlefile " + Quoted(pdf) +
          " " + Quoted(prefix));
  return QImage(QString::fromStdString(prefix + ".png"));
}

}  // namespace orv::testing
