// The program's database schema, written down once: the 21 tables in the order the start-up
// creates them, each column with its SQL type text and whether it stands in the table's CREATE
// TABLE statement or is added to an older database when missing. The schema has no version
// number: a database is up to date when it holds every table and column listed here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orv {

enum TOrigineColonna {
  ocCreata,           // in the CREATE TABLE statement
  ocCreataEAggiunta,  // in the CREATE TABLE statement, and added to databases made before it
  ocAggiunta          // added by ALTER TABLE when missing, also on a new database
};

struct TColonnaDB {
  std::string_view Nome;
  std::string_view Tipo;  // "AUTOINC", "INTEGER", "VARCHAR(50)", ...
  TOrigineColonna Origine;

  bool Creata() const { return Origine != ocAggiunta; }
  bool Aggiunta() const { return Origine != ocCreata; }
};

struct TTabellaDB {
  std::string_view Nome;
  std::string_view Chiave;  // the primary key's one column
  std::vector<TColonnaDB> Colonne;
};

// Every table, in the order of creation.
const std::vector<TTabellaDB>& TabelleDatabase();
// The table of that name; std::out_of_range for any other name.
const TTabellaDB& TabellaDatabase(std::string_view nome);

// The width of a text column ("VARCHAR(30)" gives 30), the longest text an edit bound to it takes;
// 0 for a column of any other type. std::out_of_range for a table or column not listed.
int LarghezzaColonna(std::string_view tabella, std::string_view colonna);

// "CREATE TABLE T (C1 type, C2 type, ..., PRIMARY KEY (K))" with the columns the statement holds.
std::string IstruzioneCreaTabella(const TTabellaDB& tabella);
// "ALTER TABLE T ADD (C type)".
std::string IstruzioneAggiungiColonna(const TTabellaDB& tabella, const TColonnaDB& colonna);

}  // namespace orv
