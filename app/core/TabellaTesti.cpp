/*
 * Keeps a grid's texts as a vector of rows, each built with FColonne cells, so an access goes to
 * the row first although callers pass the column first.
 */
#include "app/core/TabellaTesti.h"

#include <stdexcept>

namespace orv {

TTabellaTesti::TTabellaTesti(int colonne, int righe)
    : FColonne(colonne), FCelle(static_cast<size_t>(righe), std::vector<std::string>(colonne)) {}

void TTabellaTesti::SetRighe(int righe) {
  FCelle.resize(static_cast<size_t>(righe), std::vector<std::string>(FColonne));
}

const std::string& TTabellaTesti::Cella(int col, int row) const {
  // Tested before the cast, since a negative int turned into size_t becomes a huge index; at()
  // refuses one past the end.
  if (row < 0 || col < 0) throw std::out_of_range("TTabellaTesti::Cella");
  return FCelle.at(static_cast<size_t>(row)).at(static_cast<size_t>(col));
}

void TTabellaTesti::SetCella(int col, int row, std::string testo) {
  if (row < 0 || col < 0) throw std::out_of_range("TTabellaTesti::SetCella");
  FCelle.at(static_cast<size_t>(row)).at(static_cast<size_t>(col)) = std::move(testo);
}

void TTabellaTesti::SvuotaRiga(int row) {
  if (row < 0) throw std::out_of_range("TTabellaTesti::SvuotaRiga");
  for (std::string& cella : FCelle.at(static_cast<size_t>(row))) cella.clear();
}

}  // namespace orv
