#include "platform/ui/QtTranslation.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace orv {
namespace {

QString Tradotto(const char* contesto, const char* testo) {
  return QCoreApplication::translate(contesto, testo);
}

// Qt's own dialogs speak Italian while the translation lives, and English again after it.
TEST(QtItalianTranslation, QtsOwnDialogsSpeakItalianWhileItLives) {
  {
    const TQtItalianTranslation traduzione;
    ASSERT_TRUE(traduzione.Loaded()) << "Qt's Italian catalogue (qt6-translations-l10n) is missing";
    EXPECT_EQ(Tradotto("QPlatformTheme", "Cancel"), "Annulla");
    EXPECT_EQ(Tradotto("QFileDialog", "Look in:"), "Cerca in:");
  }
  EXPECT_EQ(Tradotto("QPlatformTheme", "Cancel"), "Cancel");
}

}  // namespace
}  // namespace orv
