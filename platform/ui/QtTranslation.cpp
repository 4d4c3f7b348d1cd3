/*
 * Installs a translation catalogue on construction and, if that worked, removes it on destruction
 * before the translator is freed.
 */
#include "platform/ui/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace orv {

TQtItalianTranslation::TQtItalianTranslation() : FTranslator(std::make_unique<QTranslator>()) {
  // Tries the more specific "qt_it_IT" before "qt_it"; a failed load skips the install.
  FLoaded = FTranslator->load(QLocale(QLocale::Italian, QLocale::Italy), "qt", "_",
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
            QCoreApplication::installTranslator(FTranslator.get());
}

TQtItalianTranslation::~TQtItalianTranslation() {
  if (FLoaded) QCoreApplication::removeTranslator(FTranslator.get());
}

}  // namespace orv
