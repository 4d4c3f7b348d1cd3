// TTabellaTesti: the texts of a form's string grid, kept by the form's logic and addressed like
// the grid by column and row (row 0 holds the titles). The view copies it into the grid
// (MostraTabella, app/core/GrigliaTabella.h) and hands back each text the user commits.
#pragma once

#include <string>
#include <vector>

namespace orv {

class TTabellaTesti {
public:
  TTabellaTesti(int colonne, int righe);

  int Colonne() const { return FColonne; }
  int Righe() const { return static_cast<int>(FCelle.size()); }
  // Rows added are empty; rows cut go with their texts.
  void SetRighe(int righe);

  // A cell outside the table raises std::out_of_range.
  const std::string& Cella(int col, int row) const;
  void SetCella(int col, int row, std::string testo);
  // Empties every cell of the row.
  void SvuotaRiga(int row);

private:
  int FColonne;
  std::vector<std::vector<std::string>> FCelle;  // [row][col]
};

}  // namespace orv
