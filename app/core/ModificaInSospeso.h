// What the reference editors do with a row the user left half edited in a grid: store it before
// the list is read again or the form closes, or throw it away. Both act only while the dataset
// is editing or inserting a row, so a browsing or read-only list is left alone.
#pragma once

#include "platform/data/DataSet.h"

namespace orv {

// Posts the row being edited or inserted; the dataset's errors pass and the row stays in edit.
inline void PostaModificaInSospeso(TDataSet& dati) {
  if (dati.State() == dsEdit || dati.State() == dsInsert) dati.Post();
}

// Cancels the row being edited or inserted, so the stored values show again.
inline void AnnullaModificaInSospeso(TDataSet& dati) {
  if (dati.State() == dsEdit || dati.State() == dsInsert) dati.Cancel();
}

}  // namespace orv
