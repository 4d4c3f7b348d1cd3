/*
 * Keeps the columns a table-definition statement declares and turns its index records into text:
 * an index name, or lists of its column names, with one filtered join behind all three lists.
 */
#include "engine/sql/OrvSQLFieldDefs.h"

#include "engine/storage/OrvNames.h"

namespace orv {

// Each column has its own allocation, so a reference handed out earlier stays valid when the
// vector grows.
TSQLFieldDef& TSQLFieldDefs::AddCreated() {
  FDefs.push_back(std::make_unique<TSQLFieldDef>());
  return *FDefs.back();
}

namespace ddl {
namespace {

template <typename Keep>
std::string JoinFields(const std::vector<TOrvIndexField>& fields, char separator, Keep keep) {
  // The separator goes in only once a name is there, so skipped fields leave no stray separators;
  // with none kept the result is empty.
  std::string joined;
  for (const TOrvIndexField& field : fields) {
    if (!keep(field)) continue;
    if (!joined.empty()) joined += separator;
    joined += field.FieldName;
  }
  return joined;
}

}  // namespace

std::string IndexNameOf(const TOrvIndex& index) {
  if (!index.IndexName.empty()) return index.IndexName;
  // Primary is tested first, so an index that is both primary and unique gets "C_PK".
  std::string name = index.Primary ? "C_PK" : index.Unique ? "C_Unique" : "i";
  for (const TOrvIndexField& field : index.IndexFields) name += "$" + field.FieldName;
  return CutNameToCharacters(name, MaxNameLength);
}

std::string JoinIndexFields(const std::vector<TOrvIndexField>& fields, char separator) {
  return JoinFields(fields, separator, [](const TOrvIndexField&) { return true; });
}

std::string JoinDescendingFields(const std::vector<TOrvIndexField>& fields, char separator) {
  return JoinFields(fields, separator, [](const TOrvIndexField& f) { return f.desc; });
}

std::string JoinCaseInsensitiveFields(const std::vector<TOrvIndexField>& fields,
                                      char separator) {
  return JoinFields(fields, separator, [](const TOrvIndexField& f) { return f.nocase; });
}

}  // namespace ddl
}  // namespace orv
