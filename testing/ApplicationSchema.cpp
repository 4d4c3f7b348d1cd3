/*
 * Converts the program's own table definitions into the schema the tests read, and writes CREATE
 * TABLE statements from it. ApplicationSchema does the conversion once and keeps the result, which
 * SchemaTable searches by exact name. Names and types are views into the text of
 * TabelleDatabase(), which must outlive them.
 */
#include "testing/ApplicationSchema.h"

#include "app/core/StrutturaDatabase.h"

namespace orv::testing {

namespace {

// The program's column type text ("VARCHAR(50)", "INTEGER") as a type and a width.
TSchemaColumn Colonna(const TColonnaDB& colonna) {
  const std::string_view tipo = colonna.Tipo;
  const size_t aperta = tipo.find('(');
  // For "VARCHAR(50)" the text after the parenthesis is "50)", and stoi stops at the ")" and gives
  // 50.
  const int larghezza = aperta == std::string_view::npos ? 0 : std::stoi(std::string(tipo.substr(aperta + 1)));
  const TSchemaColumnOrigin origine = colonna.Origine == ocCreata            ? coCreated
                                      : colonna.Origine == ocCreataEAggiunta ? coCreatedAlsoAdded
                                                                              : coAdded;
  // Without a parenthesis aperta is npos, and substr then takes the whole text, as for "INTEGER".
  return {colonna.Nome, tipo.substr(0, aperta), larghezza, origine};
}

}  // namespace

const std::vector<TSchemaTable>& ApplicationSchema() {
  static const std::vector<TSchemaTable> tables = [] {
    std::vector<TSchemaTable> tabelle;
    for (const TTabellaDB& tabella : TabelleDatabase()) {
      // The reference is good only until the next emplace_back, which may move the tables; the
      // columns are filled before that.
      TSchemaTable& copia = tabelle.emplace_back(TSchemaTable{tabella.Nome, tabella.Chiave, {}});
      for (const TColonnaDB& colonna : tabella.Colonne) copia.Columns.push_back(Colonna(colonna));
    }
    return tabelle;
  }();
  return tables;
}

std::string TSchemaColumn::SQLType() const {
  return Width > 0 ? std::string(Type) + "(" + std::to_string(Width) + ")" : std::string(Type);
}

std::string CreateTableStatement(const TSchemaTable& table) {
  return CreateTableStatement(table, [](const TSchemaColumn&) { return true; });
}

std::string CreateTableStatement(const TSchemaTable& table,
                                 const std::function<bool(const TSchemaColumn&)>& keep) {
  std::string sql = "CREATE TABLE " + std::string(table.Name) + " (";
  bool first = true;
  for (const TSchemaColumn& column : table.Columns) {
    if (!keep(column)) continue;
    if (!first) sql += ", ";
    // Cleared only by a column that is kept, so skipped ones leave no stray comma.
    first = false;
    sql += std::string(column.Name) + " " + column.SQLType();
  }
  // The key clause is added whatever keep decides, so keep must take the key column.
  return sql + ", PRIMARY KEY (" + std::string(table.Key) + "))";
}

const TSchemaTable& SchemaTable(std::string_view name) {
  for (const TSchemaTable& table : ApplicationSchema()) {
    if (table.Name == name) return table;
  }
  throw std::out_of_range("no table " + std::string(name) + " in the application's schema");
}

}  // namespace orv::testing
