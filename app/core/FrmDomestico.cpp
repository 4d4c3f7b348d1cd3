/*
 * Builds the workers' registry by handing the shared registry form its logic, its object name, its
 * title and its size.
 */
#include "app/core/FrmDomestico.h"

#include "app/core/DomesticoLogica.h"

namespace orv {

TFrmDomestico::TFrmDomestico(QWidget* owner)
    : TFrmAnagrafica(owner, std::make_unique<TDomesticoLogica>(), "FrmDomestico",
                     "Lavoratori domestici", 984, 581) {}

std::unique_ptr<TForm> CreaFrmDomestico(QWidget* owner) {
  return std::make_unique<TFrmDomestico>(owner);
}

}  // namespace orv
