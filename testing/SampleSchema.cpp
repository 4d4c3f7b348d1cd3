/*
 * Describes one small table schema twice: as definition objects built through the engine's
 * setters, and as the list of hexadecimal pieces those objects are expected to occupy when stored.
 * The two are written by hand and must change together, since neither is derived from the other.
 * The list can be joined into one byte stream, and the position of a labelled piece in that stream
 * can be looked up, which works because both walk the list in the same order.
 */
#include "testing/SampleSchema.h"

#include <stdexcept>

namespace orv::testing {

// Adds to the containers without clearing them, so they must come in empty for the stored counts
// to match. Object IDs are distinct across the schema: fields 1 to 4, indexes 10 to 12,
// constraints 20 to 23. Constraints refer to fields and indexes by these numbers as well as by
// name, so a changed ID must be changed in both places.
void BuildSampleSchema(TOrvFieldDefs& fields, TOrvIndexDefs& indexes,
                       TOrvConstraintDefs& constraints) {
  TOrvFieldDef* id = fields.AddCreated();
  id->SetName("ID");
  id->SetObjectID(1);
  id->SetFieldDefDataType(aftAutoInc, 0);

  // The only field with a default value. "ab" fills the declared size of 2 exactly.
  TOrvFieldDef* name = fields.AddCreated();
  name->SetName("NAME");
  name->SetObjectID(2);
  name->SetFieldDefDataType(aftString, 2);
  TOrvVariant ab(bftVarchar);
  ab.SetAsAnsiString(AnsiString("ab"));
  name->SetDefaultValue(ab);

  // The only BLOB, and so the only field whose stored form carries compression, mode and block
  // size.
  TOrvFieldDef* note = fields.AddCreated();
  note->SetName("NOTE");
  note->SetObjectID(3);
  note->SetFieldDefDataType(aftBlob, 0);
  note->SetBLOBCompressionAlgorithm(acaZLIB);
  note->SetBLOBCompressionMode(6);
  note->SetBLOBBlockSize(4096);

  TOrvFieldDef* amount = fields.AddCreated();
  amount->SetName("AMOUNT");
  amount->SetObjectID(4);
  amount->SetFieldDefDataType(aftCurrency, 0);
  // Runs once all four fields have their types and sizes, which the offsets depend on.
  fields.RecalcFieldOffsets();

  // Filled in by hand instead of by AssignByNames: the column count is set first so that column 0
  // exists when its name and size are written. It is also the only index given a root page.
  TOrvIndexDef* primary = indexes.AddCreated();
  primary->SetName("PK_TB");
  primary->SetObjectID(10);
  primary->SetUnique(true);
  primary->SetPrimary(true);
  primary->SetRootPageNo(5);
  primary->SetColumnCount(1);
  primary->GetIndexColumn(0)->FieldName = "ID";
  primary->GetIndexColumn(0)->MaxIndexedSize = 4;

  // Placed between the two permanent indexes, so that storing the list has to skip an entry in the
  // middle and not just at the end.
  TOrvIndexDef* temporary = indexes.AddCreated();
  temporary->SetName("TMP_AMOUNT");
  temporary->SetObjectID(12);
  temporary->SetTemporary(true);
  temporary->SetSessionID(1);
  temporary->AssignByNames({"AMOUNT"}, {"ASC"}, {"CASE"});

  // Neither a root page nor an indexed size is set here, yet both are stored: the expected values
  // are ffffffff and 20.
  TOrvIndexDef* byName = indexes.AddCreated();
  byName->SetName("IX_NAME");
  byName->SetObjectID(11);
  byName->SetUnique(true);
  byName->AssignByNames({"NAME"}, {"ASC"}, {"NO_CASE"});

  // Index ID 10 and the name PK_TB must match the primary index above, and column ID 1 the field
  // ID. The table and schema IDs, 9 and 7, belong to no object built here but are the same in all
  // four constraints.
  TOrvConstraintDefPrimary* pk = constraints.AddPK();
  pk->SetName("PK");
  pk->SetObjectID(20);
  pk->SetTableSchemaObjectID(7);
  pk->SetTableObjectID(9);
  pk->SetIndexObjectID(10);
  pk->SetTableName("TB");
  pk->SetIndexName("PK_TB");
  pk->AddColumn("ID", 1);

  // Tied to IX_NAME through index ID 11 and to the field NAME through column ID 2.
  TOrvConstraintDefUnique* unique = constraints.AddUnique();
  unique->SetName("UQ");
  unique->SetObjectID(21);
  unique->SetTableSchemaObjectID(7);
  unique->SetTableObjectID(9);
  unique->SetIndexObjectID(11);
  unique->SetTableName("TB");
  unique->SetIndexName("IX_NAME");
  unique->AddColumn("NAME", 2);

  // Has no index and names a single column, by object ID 2. SetNames takes the column before the
  // table.
  TOrvConstraintDefNotNull* notNull = constraints.AddNotNull();
  notNull->SetName("NN");
  notNull->SetObjectID(22);
  notNull->SetTableSchemaObjectID(7);
  notNull->SetTableObjectID(9);
  notNull->SetColumnObjectID(2);
  notNull->SetNames("NAME", "TB", "");

  TOrvConstraintDefCheck* check = constraints.AddCheck();
  check->SetName("CK");
  check->SetObjectID(23);
  check->SetTableSchemaObjectID(7);
  check->SetTableObjectID(9);
  check->SetColumnObjectID(4);
  check->SetNames("AMOUNT", "TB", "");
  // Clear gives the bound its type before the value goes in. Both bounds are 32-bit integers
  // although AMOUNT is a currency, so each is stored in four bytes.
  check->GetMinValue().Clear(bftSignedInt32);
  check->GetMinValue().SetAsInteger(0);
  check->GetMaxValue().Clear(bftSignedInt32);
  check->GetMaxValue().SetAsInteger(1000);
}

namespace {

// The autoinc settings as every sample field stores them: increment 1, initial and minimum 0,
// maximum the largest 64-bit integer, not cycled.
void AddAutoincDefaults(std::vector<TStoredField>& out, const std::string& field) {
  // Numbers are stored low byte first: 1 in eight bytes is 01 and seven zeros, and the largest
  // value, 7fffffffffffffff, ends with its 7f.
  out.push_back({field + ".increment", "0100000000000000", 30407});
  out.push_back({field + ".initial", "0000000000000000", 30408});
  out.push_back({field + ".min", "0000000000000000", 30409});
  out.push_back({field + ".max", "ffffffffffffff7f", 30410});
  out.push_back({field + ".cycled", "00", 30411});
}

// A NULL default of no type: the type byte and the null byte.
void AddNullDefault(std::vector<TStoredField>& out, const std::string& field) {
  // A null value stops after these two bytes; size and data follow only when the null byte is 00,
  // as for NAME.
  out.push_back({field + ".default.type", "00", 10183});
  out.push_back({field + ".default.null", "ff", 10184});
}

}  // namespace

// The order of the entries is the order of the bytes, so an entry moved or inserted shifts all
// that follow it. Labels must stay unique, because a lookup stops at the first match. Hex holds
// two digits for each byte.
std::vector<TStoredField> SampleSchemaStoredFields() {
  std::vector<TStoredField> out;
  out.push_back({"fields.count", "04000000", 10159});

  // A name is stored as a one-byte length and its characters without a terminator: 02, then 49 44
  // for "ID".
  out.push_back({"ID.nameLength", "02", 10166});
  out.push_back({"ID.name", "4944", 10167});
  out.push_back({"ID.objectID", "01000000", 10169});
  out.push_back({"ID.baseType", "07", 10187});      // bftSignedInt32
  out.push_back({"ID.advancedType", "0c", 10188});  // aftAutoInc
  out.push_back({"ID.fieldSize", "00000000", 10189});
  AddAutoincDefaults(out, "ID");
  AddNullDefault(out, "ID");

  out.push_back({"NAME.nameLength", "04", 10166});
  out.push_back({"NAME.name", "4e414d45", 10167});
  out.push_back({"NAME.objectID", "02000000", 10169});
  out.push_back({"NAME.baseType", "03", 10187});      // bftVarchar
  out.push_back({"NAME.advancedType", "02", 10188});  // aftString
  out.push_back({"NAME.fieldSize", "02000000", 10189});
  AddAutoincDefaults(out, "NAME");
  out.push_back({"NAME.default.type", "03", 10183});
  out.push_back({"NAME.default.null", "00", 10184});
  // The size is 3 for the two characters of "ab" because the data ends with a zero byte.
  out.push_back({"NAME.default.size", "03000000", 10185});
  // The typed value checks its size against the stream before it reads the bytes.
  out.push_back({"NAME.default.data", "616200", 10185});

  out.push_back({"NOTE.nameLength", "04", 10166});
  out.push_back({"NOTE.name", "4e4f5445", 10167});
  out.push_back({"NOTE.objectID", "03000000", 10169});
  out.push_back({"NOTE.baseType", "12", 10187});      // bftBlob
  out.push_back({"NOTE.advancedType", "1f", 10188});  // aftBlob
  out.push_back({"NOTE.fieldSize", "00000000", 10189});
  // These three entries stand between the field size and the autoinc settings, where the other
  // fields have nothing. The block size 4096 is 0x1000, hence 00100000.
  out.push_back({"NOTE.compression", "01", 10192});   // acaZLIB
  out.push_back({"NOTE.mode", "06", 10193});
  out.push_back({"NOTE.blockSize", "00100000", 10194});
  AddAutoincDefaults(out, "NOTE");
  AddNullDefault(out, "NOTE");

  out.push_back({"AMOUNT.nameLength", "06", 10166});
  out.push_back({"AMOUNT.name", "414d4f554e54", 10167});
  out.push_back({"AMOUNT.objectID", "04000000", 10169});
  out.push_back({"AMOUNT.baseType", "16", 10187});      // bftCurrency
  out.push_back({"AMOUNT.advancedType", "18", 10188});  // aftCurrency
  out.push_back({"AMOUNT.fieldSize", "00000000", 10189});
  AddAutoincDefaults(out, "AMOUNT");
  AddNullDefault(out, "AMOUNT");

  // Three index definitions, one temporary: two are stored.
  out.push_back({"indexes.count", "02000000", 10159});
  out.push_back({"PK_TB.nameLength", "05", 10166});
  out.push_back({"PK_TB.name", "504b5f5442", 10167});
  out.push_back({"PK_TB.objectID", "0a000000", 10169});
  out.push_back({"PK_TB.type", "00", 10349});
  // True is stored as ff and false as 00.
  out.push_back({"PK_TB.unique", "ff", 10350});
  out.push_back({"PK_TB.primary", "ff", 10351});
  out.push_back({"PK_TB.columnCount", "01000000", 10352});
  out.push_back({"PK_TB.rootPageNo", "05000000", 10353});
  out.push_back({"PK_TB.0.nameLength", "02", 10358});
  out.push_back({"PK_TB.0.name", "4944", 10359});
  out.push_back({"PK_TB.0.descending", "00", 10360});
  out.push_back({"PK_TB.0.caseInsensitive", "00", 10361});
  out.push_back({"PK_TB.0.maxIndexedSize", "04000000", 20168});

  // Follows PK_TB directly, as TMP_AMOUNT is not stored.
  out.push_back({"IX_NAME.nameLength", "07", 10166});
  out.push_back({"IX_NAME.name", "49585f4e414d45", 10167});
  out.push_back({"IX_NAME.objectID", "0b000000", 10169});
  out.push_back({"IX_NAME.type", "00", 10349});
  out.push_back({"IX_NAME.unique", "ff", 10350});
  out.push_back({"IX_NAME.primary", "00", 10351});
  out.push_back({"IX_NAME.columnCount", "01000000", 10352});
  // The 32-bit value -1, for an index whose root page was not set.
  out.push_back({"IX_NAME.rootPageNo", "ffffffff", 10353});
  out.push_back({"IX_NAME.0.nameLength", "04", 10358});
  out.push_back({"IX_NAME.0.name", "4e414d45", 10359});
  out.push_back({"IX_NAME.0.descending", "00", 10360});
  out.push_back({"IX_NAME.0.caseInsensitive", "ff", 10361});
  // 0x14 is 20.
  out.push_back({"IX_NAME.0.maxIndexedSize", "14000000", 20168});

  out.push_back({"constraints.count", "04000000", 10159});
  // A constraint starts with its type byte, ahead of the name, whereas fields and indexes start
  // with the name.
  out.push_back({"PK.type", "00", 10220});
  out.push_back({"PK.nameLength", "02", 10166});
  out.push_back({"PK.name", "504b", 10167});
  out.push_back({"PK.objectID", "14000000", 10169});
  out.push_back({"PK.tableSchemaObjectID", "07000000", 30303});
  out.push_back({"PK.tableObjectID", "09000000", 30304});
  out.push_back({"PK.indexObjectID", "0a000000", 30317});
  // No schema name is set for PK, but its length byte is still written: the count is 1 and the
  // byte is 0.
  out.push_back({"PK.tableSchemaName.count", "01000000", 30305});
  out.push_back({"PK.tableSchemaName", "00", 30306});
  // The table's two-character name: the four-byte count 3, the byte 2 and the characters.
  out.push_back({"PK.tableName.count", "03000000", 30307});
  out.push_back({"PK.tableName", "025442", 30308});
  // The count includes the length byte: PK_TB has five characters, so 6, then 05 and the
  // characters.
  out.push_back({"PK.indexName.count", "06000000", 30321});
  out.push_back({"PK.indexName", "05504b5f5442", 30322});
  out.push_back({"PK.columnCount", "01000000", 30309});
  out.push_back({"PK.0.objectID", "01000000", 30310});
  out.push_back({"PK.0.name.count", "03000000", 30311});
  out.push_back({"PK.0.name", "024944", 30312});

  // Laid out as the primary key is. The index ID 11 is 0b, and the seven characters of IX_NAME
  // give a count of 8.
  out.push_back({"UQ.type", "02", 10220});
  out.push_back({"UQ.nameLength", "02", 10166});
  out.push_back({"UQ.name", "5551", 10167});
  out.push_back({"UQ.objectID", "15000000", 10169});
  out.push_back({"UQ.tableSchemaObjectID", "07000000", 30303});
  out.push_back({"UQ.tableObjectID", "09000000", 30304});
  out.push_back({"UQ.indexObjectID", "0b000000", 30317});
  out.push_back({"UQ.tableSchemaName.count", "01000000", 30305});
  out.push_back({"UQ.tableSchemaName", "00", 30306});
  out.push_back({"UQ.tableName.count", "03000000", 30307});
  out.push_back({"UQ.tableName", "025442", 30308});
  out.push_back({"UQ.indexName.count", "08000000", 30321});
  out.push_back({"UQ.indexName", "0749585f4e414d45", 30322});
  out.push_back({"UQ.columnCount", "01000000", 30309});
  out.push_back({"UQ.0.objectID", "02000000", 30310});
  out.push_back({"UQ.0.name.count", "05000000", 30311});
  out.push_back({"UQ.0.name", "044e414d45", 30312});

  // In place of the index and the column list come one column's ID and, at the end, its name.
  out.push_back({"NN.type", "03", 10220});
  out.push_back({"NN.nameLength", "02", 10166});
  out.push_back({"NN.name", "4e4e", 10167});
  out.push_back({"NN.objectID", "16000000", 10169});
  out.push_back({"NN.tableSchemaObjectID", "07000000", 10249});
  out.push_back({"NN.tableObjectID", "09000000", 10250});
  out.push_back({"NN.columnObjectID", "02000000", 10251});
  out.push_back({"NN.tableSchemaName.count", "01", 10252});
  out.push_back({"NN.tableSchemaName", "00", 10253});
  // The same table name behind a one-byte count: the byte 3, the byte 2 and the characters.
  out.push_back({"NN.tableName.count", "03", 10254});
  out.push_back({"NN.tableName", "025442", 10255});
  out.push_back({"NN.columnName.count", "05", 10256});
  out.push_back({"NN.columnName", "044e414d45", 10257});

  // Laid out as NN is, with the two typed bounds added after the column name, minimum first.
  out.push_back({"CK.type", "04", 10220});
  out.push_back({"CK.nameLength", "02", 10166});
  out.push_back({"CK.name", "434b", 10167});
  out.push_back({"CK.objectID", "17000000", 10169});
  out.push_back({"CK.tableSchemaObjectID", "07000000", 10230});
  out.push_back({"CK.tableObjectID", "09000000", 10231});
  out.push_back({"CK.columnObjectID", "04000000", 10232});
  out.push_back({"CK.tableSchemaName.count", "01", 10233});
  out.push_back({"CK.tableSchemaName", "00", 10234});
  out.push_back({"CK.tableName.count", "03", 10235});
  out.push_back({"CK.tableName", "025442", 10236});
  out.push_back({"CK.columnName.count", "07", 10237});
  out.push_back({"CK.columnName", "06414d4f554e54", 10238});
  out.push_back({"CK.min.type", "07", 10183});  // bftSignedInt32
  out.push_back({"CK.min.null", "00", 10184});
  out.push_back({"CK.min.size", "04000000", 10185});
  out.push_back({"CK.min.data", "00000000", 10185});
  out.push_back({"CK.max.type", "07", 10183});
  out.push_back({"CK.max.null", "00", 10184});
  out.push_back({"CK.max.size", "04000000", 10185});
  // 1000 is 0x3e8, hence e8 03 00 00.
  out.push_back({"CK.max.data", "e8030000", 10185});
  return out;
}

// Puts the pieces end to end with no padding, which is what makes the offsets below valid for the
// result.
TBytes JoinStoredFields(const std::vector<TStoredField>& fields) {
  TBytes out;
  for (const TStoredField& field : fields) {
    const TBytes bytes = HexToBytes(field.Hex);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

// Adds up the lengths of the pieces before the label: "ID.name" is at 5, after the four bytes of
// the field count and the one of the name length. An unknown label throws, so a mistyped one
// cannot pass for an offset.
size_t StoredFieldOffset(const std::vector<TStoredField>& fields, const std::string& label) {
  size_t offset = 0;
  for (const TStoredField& field : fields) {
    if (field.Label == label) return offset;
    offset += field.Hex.size() / 2;
  }
  throw std::invalid_argument("no stored field " + label);
}

}  // namespace orv::testing
