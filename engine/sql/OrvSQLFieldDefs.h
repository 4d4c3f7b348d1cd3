// The columns and indexes a table-definition statement declares. A column records only what the
// statement wrote: every setting has a "new" flag, so that a MODIFY changes just those settings of
// an existing column. Key clauses (PRIMARY KEY, UNIQUE, INDEX) are indexes, not column settings.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundations/OrvCompression.h"
#include "engine/foundations/OrvTypes.h"
#include "engine/foundations/OrvVariant.h"

namespace orv {

// One column of CREATE TABLE or ALTER TABLE.
struct TSQLFieldDef {
  std::string FieldName;
  bool CreateIfNotExists = false;  // written with IF NOT EXISTS
  bool newFieldType = false;
  TOrvAdvancedFieldType FieldType = aftUnknown;
  bool newLength = false;
  int32_t Length = 0;
  bool newRequired = false;
  bool Required = false;
  bool newAutoincIncrement = false;
  int64_t AutoincIncrement = 0;
  bool newAutoincLastValue = false;
  int64_t AutoincLastValue = 0;
  bool newAutoincMinValue = false;
  int64_t AutoincMinValue = 0;
  bool newAutoincMaxValue = false;
  int64_t AutoincMaxValue = 0;
  bool newAutoincCycled = false;
  bool AutoincCycled = false;
  bool newBlobBlockSize = false;
  int32_t BlobBlockSize = 0;
  bool newBlobCompressionAlgorithm = false;
  TOrvCompressionAlgorithm BlobCompressionAlgorithm = acaNone;
  bool newBlobCompressionMode = false;
  uint8_t BlobCompressionMode = 0;
  bool newDefaultValue = false;
  TOrvVariant DefaultValue;  // null until given
  bool newMinValue = false;
  TOrvVariant MinValue;
  bool newMaxValue = false;
  TOrvVariant MaxValue;
};

// The columns of one statement, in the order written; the list owns them.
class TSQLFieldDefs {
public:
  // Appends a column with nothing set and answers it; it lives as long as the list.
  TSQLFieldDef& AddCreated();
  int32_t GetCount() const { return static_cast<int32_t>(FDefs.size()); }
  // index from 0 to GetCount() - 1.
  const TSQLFieldDef& GetDef(int32_t index) const { return *FDefs.at(static_cast<size_t>(index)); }

private:
  std::vector<std::unique_ptr<TSQLFieldDef>> FDefs;
};

// The statements' own index records; the storage has index classes of the same names.
namespace ddl {

struct TOrvIndexField {
  std::string FieldName;
  bool desc = false;    // descending
  bool nocase = false;  // case-insensitive
};

struct TOrvIndex {
  std::string IndexName;  // empty when the statement gave none
  bool Unique = false;
  bool Primary = false;
  std::vector<TOrvIndexField> IndexFields;
};

// The index's name: the given one, else "C_PK" (primary), "C_Unique" (unique) or "i", then "$"
// and each column name in order ("C_PK$ID"), a made name cut to the longest name the engine
// stores (as the constraint it implies is).
std::string IndexNameOf(const TOrvIndex& index);
// The column names joined by separator; the DESC ones; the NOCASE ones.
std::string JoinIndexFields(const std::vector<TOrvIndexField>& fields, char separator);
std::string JoinDescendingFields(const std::vector<TOrvIndexField>& fields, char separator);
std::string JoinCaseInsensitiveFields(const std::vector<TOrvIndexField>& fields, char separator);

}  // namespace ddl
}  // namespace orv
