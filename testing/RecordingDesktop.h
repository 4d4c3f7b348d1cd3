// A desktop for tests: it records what the program asked to open and print, in order, and answers
// Open and OpenUrl with OpenResult and PrintPdf with PrintResult. It is the desktop in force for
// its whole life.
#pragma once

#include <string>
#include <vector>

#include "platform/os/Desktop.h"
#include "platform/os/ScopedInstall.h"

namespace orv::testing {

class TRecordingDesktop : public TDesktop {
public:
  TRecordingDesktop() : FInstall(*this) {}

  TDesktopResult Open(const std::string& path) override {
    Opened.push_back(path);
    return OpenResult;
  }
  TDesktopResult OpenUrl(const std::string& url) override {
    OpenedUrls.push_back(url);
    return OpenResult;
  }
  TDesktopResult PrintPdf(const std::string& path) override {
    Printed.push_back(path);
    return PrintResult;
  }

  std::vector<std::string> Opened;
  std::vector<std::string> OpenedUrls;
  std::vector<std::string> Printed;
  TDesktopResult OpenResult{dsDone, "xdg-open", 0, ""};
  TDesktopResult PrintResult{dsDone, "lp", 0, ""};

private:
  TScopedInstall<TDesktop, SetDesktop> FInstall;
};

}  // namespace orv::testing
