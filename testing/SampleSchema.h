// A sample table schema for tests of the stored schema form, and its stored bytes written by hand
// field by field, each with a label and the code that reading it raises when it is cut short.
//
// Table "TB": ID AUTOINC, NAME VARCHAR(2) DEFAULT 'ab', NOTE BLOB (ZLIB, mode 6, block 4096),
// AMOUNT CURRENCY; a primary index PK_TB on ID, a temporary index on AMOUNT (never stored) and a
// unique case-insensitive index IX_NAME on NAME; the constraints PRIMARY KEY, UNIQUE, NOT NULL
// NAME and CHECK AMOUNT between 0 and 1000.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/storage/OrvConstraintDefs.h"
#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvIndexDefs.h"
#include "testing/HexBytes.h"

namespace orv::testing {

struct TStoredField {
  std::string Label;  // unique in the sample
  std::string Hex;
  int32_t ReadCode;   // raised when the stream ends inside this field
};

// The sample schema's definitions (a string default: the caller installs expression services).
void BuildSampleSchema(TOrvFieldDefs& fields, TOrvIndexDefs& indexes,
                       TOrvConstraintDefs& constraints);

// The stored form of the sample: field definitions, index definitions, constraint definitions.
std::vector<TStoredField> SampleSchemaStoredFields();
TBytes JoinStoredFields(const std::vector<TStoredField>& fields);
// The offset of the labelled field in the joined bytes.
size_t StoredFieldOffset(const std::vector<TStoredField>& fields, const std::string& label);

}  // namespace orv::testing
