/*
 * Gives the shared registry form the employers' logic, object name, caption and size, and adds
 * nothing else.
 */
#include "app/core/FrmDatore.h"

#include "app/core/DatoreLogica.h"

namespace orv {

TFrmDatore::TFrmDatore(QWidget* owner)
    : TFrmAnagrafica(owner, std::make_unique<TDatoreLogica>(), "FrmDatore", "Datori di lavoro",
                     984, 661) {}

std::unique_ptr<TForm> CreaFrmDatore(QWidget* owner) { return std::make_unique<TFrmDatore>(owner); }

}  // namespace orv
