// TFrmArchivioCedolini: the form "Archivio cedolini PDF definitivi" over TArchivioCedoliniLogica,
// built in code. Three lists choose a year, an employer and a worker, each reloading the lists
// below it; the worker's PDFs are listed below them, to be shown, printed again or found in their
// folder. It opens on the last year with its first employer and first worker.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>
#include <memory>

#include "app/outputs/ArchivioCedoliniLogica.h"
#include "platform/ui/Form.h"

namespace orv {

class TFrmArchivioCedolini : public TForm {
public:
  explicit TFrmArchivioCedolini(QWidget* owner = nullptr);

  QWidget* pnlFiltri;
  QLabel* lblAnno;
  QLabel* lblDatore;
  QLabel* lblLav;
  QComboBox* cbAnno;
  QComboBox* cbDatore;
  QComboBox* cbLav;
  QPushButton* btnAggiorna;
  QListWidget* lbFiles;
  QPushButton* btnVisualizza;
  QPushButton* btnRistampa;
  QPushButton* btnCartella;
  QPushButton* btnChiudi;

  const TArchivioCedoliniLogica& Logica() const { return FLogica; }

private:
  void CreaControlli();
  void FormCreate();
  // Each level fills its list, chooses an item and fills the levels below.
  void CaricaAnni();
  void CaricaDatori();
  void CaricaLavoratori();
  void CaricaFile();
  // The texts chosen in the three lists and the file list.
  TSceltaArchivio Scelta() const;
  void btnVisualizzaClick();
  void btnRistampaClick();
  void btnCartellaClick();

  TArchivioCedoliniLogica FLogica;
};

std::unique_ptr<TForm> CreaFrmArchivioCedolini(QWidget* owner);

}  // namespace orv
