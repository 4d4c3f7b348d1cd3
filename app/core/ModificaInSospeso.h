// What the reference editors do with a row the user left half edited in a grid: tell whether it
// holds a change, store it before the list is read again or the form closes, or throw it away.
// They act only while the dataset is editing or inserting a row, so a browsing or read-only list
// is left alone.
#pragma once

#include "platform/data/DataSet.h"

namespace orv {

inline bool RigaInModifica(const TDataSet& dati) {
  return dati.State() == dsEdit || dati.State() == dsInsert;
}

// Whether the row being edited or inserted holds a change: a value set, or a cell editor open
// over it (`editorAperto`), whose text reaches the field only when posted.
inline bool ModificaInSospeso(const TDataSet& dati, bool editorAperto) {
  return RigaInModifica(dati) && (dati.Modified() || editorAperto);
}

// Posts the row being edited or inserted; the dataset's errors pass and the row stays in edit.
inline void PostaModificaInSospeso(TDataSet& dati) {
  if (RigaInModifica(dati)) dati.Post();
}

// Cancels the row being edited or inserted, so the stored values show again.
inline void AnnullaModificaInSospeso(TDataSet& dati) {
  if (RigaInModifica(dati)) dati.Cancel();
}

}  // namespace orv
