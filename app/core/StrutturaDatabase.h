// The program's database schema, written down once: the 22 tables in the order the start-up
// creates them, each column with its SQL type text and whether it stands in the table's CREATE
// TABLE statement or is added to an older database when missing, and the secondary indexes. The
// schema has no version number: a database is up to date when it holds every table, column and
// index listed here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orv {

// How a column comes to be in a table.
enum TOrigineColonna {
  ocCreata,           // in the CREATE TABLE statement
  ocCreataEAggiunta,  // in the CREATE TABLE statement, and added to databases made before it
  ocAggiunta          // added by ALTER TABLE when missing, also on a new database
};

// One column of a table.
struct TColonnaDB {
  std::string_view Nome;
  std::string_view Tipo;  // "AUTOINC", "INTEGER", "VARCHAR(50)", ...
  TOrigineColonna Origine;

  bool Creata() const { return Origine != ocAggiunta; }
  bool Aggiunta() const { return Origine != ocCreata; }
};

// One table: its name, its key and its columns in order.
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

// A secondary index the program's look-ups go through (a relationship's month of attendance or
// payslip, a quarter, an automatic deadline's key, a payslip's lines). The engine keeps an index
// name per table; the program's names begin with "IX_".
struct TIndiceDB {
  std::string_view Nome;
  std::string_view Tabella;
  std::string_view Colonne;  // "IDRAPPORTO, DATA_PRESENZA"
};

// Every index, each on a table of TabelleDatabase().
const std::vector<TIndiceDB>& IndiciDatabase();

// "CREATE TABLE T (C1 type, C2 type, ..., PRIMARY KEY (K))" with the columns the statement holds.
std::string IstruzioneCreaTabella(const TTabellaDB& tabella);
// "ALTER TABLE T ADD (C type)".
std::string IstruzioneAggiungiColonna(const TTabellaDB& tabella, const TColonnaDB& colonna);
// "CREATE INDEX I ON T (C1, C2)".
std::string IstruzioneCreaIndice(const TIndiceDB& indice);

}  // namespace orv
