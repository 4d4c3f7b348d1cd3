// Reads a report template: XML of our own (see docs/report-templates.md). A template declares its
// report name, its variables and its pages of bands and memos; every fault is an EReportError
// "<file>:<line>:<column>: <what>".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/report/ReportObjects.h"
#include "platform/report/ReportVariables.h"

namespace orv {

struct TReportTemplate {
  std::string Name;  // empty when the template names none
  TReportVariables Variables;
  std::vector<std::unique_ptr<TfrxReportPage>> Pages;
};

// Parses the template text; fileName names it in messages.
void ParseReportTemplate(const std::string& fileName, const std::string& text,
                         TReportTemplate& result);

// The largest template file read, in bytes.
constexpr int64_t MaxTemplateSize = 16 * 1024 * 1024;

}  // namespace orv
