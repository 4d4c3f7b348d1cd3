// The data-set framework's own texts, in one place so that callers and tests share them.
#pragma once

namespace orv::DataTexts {

// Being inline, each text is one object shared by the files that include it. Texts without
// placeholders can go to DatabaseError as they stand; those with % need DatabaseErrorFmt, with
// arguments that match in number, order and type.
inline constexpr const char* SDataSetClosed = "Cannot perform this operation on a closed dataset";
inline constexpr const char* SDataSetOpen = "Cannot perform this operation on an open dataset";
inline constexpr const char* SDataSetEmpty = "Cannot perform this operation on an empty dataset";
inline constexpr const char* SDataSetReadOnly = "Cannot modify a read-only dataset";
inline constexpr const char* SNotEditing = "Dataset not in edit or insert mode";
inline constexpr const char* SRecordNotFound = "Record not found";
inline constexpr const char* SFieldNotFound = "Field '%s' not found";
inline constexpr const char* SFieldRequired = "Field '%s' must have a value";
inline constexpr const char* SFieldReadOnly = "Field '%s' cannot be modified";
// Takes four arguments: the refused value, the field name, then the lowest and the highest allowed
// value.
inline constexpr const char* SFieldRangeError =
    "%s is not a valid value for field '%s'. The allowed range is %s to %s";
// The value comes first and the field name second, unlike the texts that open with the field.
inline constexpr const char* SInvalidFieldValue = "'%s' is not a valid value for field '%s'";
inline constexpr const char* SFieldAccessError = "Cannot access field '%s' as type %s";
// After the field name comes the expected type, then the actual one.
inline constexpr const char* SFieldTypeMismatch =
    "Type mismatch for field '%s', expecting: %s actual: %s";
inline constexpr const char* SDataSetMissing = "Field '%s' has no dataset";
inline constexpr const char* SFieldDefNameMissing = "Field name missing";
inline constexpr const char* SDuplicateFieldName = "Duplicate field name '%s'";
inline constexpr const char* SUnknownFieldType = "Field '%s' is of an unknown type";
// The source type comes first, the target type second; the parentheses are part of the text.
inline constexpr const char* SVarTypeCastError = "Could not convert variant of type (%s) into type (%s)";
inline constexpr const char* SParameterNotFound = "Parameter '%s' not found";
inline constexpr const char* SIndexNotFound = "Index '%s' not found";
inline constexpr const char* SNoIndexForFields = "No index for fields '%s'";
inline constexpr const char* SKeyFieldsMismatch = "Key fields and key values do not match";
// The data source tests compare this wording literally, so a change here must be made there too.
inline constexpr const char* SCircularDataLink = "Circular datalinks are not allowed";
// The only placeholder here that takes an integer: index 5 gives "List index out of bounds (5)".
inline constexpr const char* SListIndexError = "List index out of bounds (%d)";
inline constexpr const char* SFilterTextUnsupported = "This dataset cannot evaluate the filter '%s'";
// The texts of the engine's datasets and tables.
inline constexpr const char* SDatabaseNameMissing = "DatabaseName property is blank";
inline constexpr const char* SNoTableName = "Missing TableName property";
inline constexpr const char* SFieldIndexError = "Field index out of range";
inline constexpr const char* SIndexFieldMissing = "Cannot access index field '%s'";
inline constexpr const char* SNoFieldIndexes = "No index currently active";

}  // namespace orv::DataTexts
