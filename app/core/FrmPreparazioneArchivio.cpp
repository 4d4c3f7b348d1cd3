#include "app/core/FrmPreparazioneArchivio.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace orv {

TFrmPreparazioneArchivio::TFrmPreparazioneArchivio() {
  setObjectName("FrmPreparazioneArchivio");
  // Not the main window's caption: whoever waits for the main window does not take this one.
  SetCaption("Preparazione dell'archivio");
  // A window of its own that the user neither closes nor dismisses with Esc: it goes when the
  // database is ready.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* layout = new QVBoxLayout(this);
  lblPreparazione = new QLabel("Preparazione dell'archivio...", this);
  lblPreparazione->setObjectName("lblPreparazione");
  pbAvanzamento = new QProgressBar(this);
  pbAvanzamento->setObjectName("pbAvanzamento");
  pbAvanzamento->setRange(0, 1);
  pbAvanzamento->setValue(0);
  layout->addWidget(lblPreparazione);
  layout->addWidget(pbAvanzamento);
  SetClientSize(360, 90);
  CenterOnScreen();
}

void TFrmPreparazioneArchivio::Avanza(int fatti, int totale) {
  pbAvanzamento->setRange(0, totale);
  pbAvanzamento->setValue(fatti);
  if (isHidden()) show();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace orv
