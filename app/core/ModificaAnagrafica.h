// TModificaAnagrafica: the editing of one row of a list a form shows beside its edits (employers,
// workers, relationships). It keeps the form in one of two states, viewing or editing, and
// guards the typed data:
// - "Modifica" takes the key (the current row's "ID") at that moment; the save writes that row,
//   whatever the list shows by then;
// - while viewing, the edits follow the list's current row whenever it changes (a reload, a
//   search, the grid's keys, wheel, bar or a click), so the row shown is the row a delete takes;
//   while editing, nothing replaces what the user typed;
// - an UPDATE of the key's row must change exactly one row, else the row is gone and the form
//   stays in editing (AggiornaRiga answers false).
// The view disables its grid and search while editing (ImpostaModifica in
// app/core/ModificaAnagraficaVista.h).
#pragma once

#include <functional>

namespace orv {

class TDataSource;
class TOrvQuery;

class TModificaAnagrafica {
public:
  // `lista` is the list query and `sorgente` its data source (the grid's); this object takes the
  // source's data change handler, and both must outlive it.
  TModificaAnagrafica(TOrvQuery& lista, TDataSource& sorgente);
  ~TModificaAnagrafica();
  TModificaAnagrafica(const TModificaAnagrafica&) = delete;
  TModificaAnagrafica& operator=(const TModificaAnagrafica&) = delete;

  // `mostra` runs whenever the list's current row changes while viewing and the list has a
  // current row; it copies the row into the edits.
  void SetOnRigaCorrente(std::function<void()> mostra) { FMostra = std::move(mostra); }

  bool InModifica() const { return FInModifica; }
  // Editing a row not yet stored.
  bool Nuovo() const { return FNuovo; }
  // The key of the row being edited: taken by IniziaModifica, 0 for a new row.
  int Chiave() const { return FChiave; }
  // Whether the list is open and has a current row.
  bool HaRigaCorrente() const;

  // Editing a new row.
  void IniziaNuovo();
  // Editing the list's current row, whose key is taken now; false, and nothing changes, when the
  // list has no current row.
  bool IniziaModifica();
  // Back to viewing.
  void Termina();

  // Runs `aggiorna`, an UPDATE whose WHERE names one row by its key, and answers whether it
  // changed exactly that one.
  static bool AggiornaRiga(TOrvQuery& aggiorna);

private:
  void RigaCambiata();

  TOrvQuery& FLista;
  TDataSource& FSorgente;
  std::function<void()> FMostra;
  bool FInModifica = false;
  bool FNuovo = false;
  int FChiave = 0;
};

}  // namespace orv
