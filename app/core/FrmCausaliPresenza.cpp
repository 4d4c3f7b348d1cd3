/*
 * Sets up the attendance-reasons list purely from data: the constructor hands its base a logic
 * object and a description with the object name, caption, size, a note and the grid's columns. It
 * adds no behaviour of its own, so a column is changed by editing its entry.
 */
#include "app/core/FrmCausaliPresenza.h"

namespace orv {

TFrmCausaliPresenza::TFrmCausaliPresenza(QWidget* owner)
    : TFrmElencoRiferimento(
          owner, std::make_unique<TCausaliPresenzaLogica>(),
          {"FrmCausaliPresenza",
           "Causali presenze",
           1080,
           480,
           "Le colonne sono visuali e personalizzabili dal Designer. Modificare i flag con attenzione.",
           {{"CODICE", "Codice", 55},
            {"DESCRIZIONE", "Descrizione", 180},
            {"RETRIBUITA", "Retribuita", 70},
            {"ORE_CONTRIBUTIVE", "Ore INPS", 70},
            {"INCIDE_FERIE", "Ferie", 60},
            {"INCIDE_13", "13a", 60},
            {"INCIDE_TFR", "TFR", 60},
            {"ATTIVA", "Attiva", 60},
            {"ORDINE", "Ordine", 60}}}) {}

std::unique_ptr<TForm> CreaFrmCausaliPresenza(QWidget* owner) {
  return std::make_unique<TFrmCausaliPresenza>(owner);
}

}  // namespace orv
