// Qt's own texts in Italian: the labels and buttons of the dialogs that Qt draws itself (file and
// print dialogs, standard buttons, the line edits' context menus), from Qt's translation catalogue
// "qt_it" in Qt's translations folder (Debian's qt6-translations-l10n). The translator is installed
// on the application while the object lives; without the catalogue nothing changes and Qt keeps
// its English. Needs the application object; main thread only.
#pragma once

#include <memory>

class QTranslator;

namespace orv {

class TQtItalianTranslation {
public:
  TQtItalianTranslation();
  ~TQtItalianTranslation();
  TQtItalianTranslation(const TQtItalianTranslation&) = delete;
  TQtItalianTranslation& operator=(const TQtItalianTranslation&) = delete;

  // Whether the catalogue was found and installed.
  bool Loaded() const { return FLoaded; }

private:
  std::unique_ptr<QTranslator> FTranslator;
  bool FLoaded = false;
};

}  // namespace orv
