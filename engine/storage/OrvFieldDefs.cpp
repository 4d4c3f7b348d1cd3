/*
 * Turns column definitions into byte positions within a record. Loading or setting a data type
 * gives a field its memory and disk sizes, and RecalcFieldOffsets then lays the fields one after
 * another behind the null bitmap. Offsets do not follow a size change by themselves, so
 * RecalcFieldOffsets has to run after sizes change and before GetRecordLayout is asked.
 * GetRecordLayout joins the offsets into copy runs and caches the result. Default values take a
 * separate path, in which each new value rebuilds the parsed expression.
 */
#include "engine/storage/OrvFieldDefs.h"

#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvMemory.h"
#include "engine/storage/OrvStoredForm.h"
#include "platform/os/Exception.h"

namespace orv {

namespace {

// The bytes of a field's value in memory, or -1 when the size cannot describe one: negative, or
// too large for one memory block.
int64_t MemorySizeOf(TOrvBaseFieldType baseType, int32_t fieldSize) {
  if (fieldSize < 0) return -1;
  int64_t size;
  try {
    size = GetDataTypeSize(baseType, fieldSize);
  } catch (const EIntOverflow&) {
    // An overflow while working out the size means the same to callers as a size that is too
    // large.
    return -1;
  }
  return size <= MaxMemoryBlockSize ? size : -1;
}

// bftUnknown, and bftBFile with whatever follows it, are outside the range. LoadFromStream refuses
// such types, while RecalcDataSizes asks for their size with a field size of 0.
bool HasDataTypeSize(TOrvBaseFieldType baseType) {
  return baseType > bftUnknown && baseType < bftBFile;
}

}  // namespace

TOrvFieldDef::TOrvFieldDef() = default;
TOrvFieldDef::~TOrvFieldDef() = default;

void TOrvFieldDef::Assign(const TOrvMetaObjectDef& source) {
  TOrvMetaObjectDef::Assign(source);
  const auto* field = dynamic_cast<const TOrvFieldDef*>(&source);
  // A source that is not a field definition passes on only the base class's part.
  if (!field) return;
  FBaseFieldType = field->FBaseFieldType;
  FAdvancedFieldType = field->FAdvancedFieldType;
  FFieldSize = field->FFieldSize;
  FDiskDataSize = field->FDiskDataSize;
  FMemoryDataSize = field->FMemoryDataSize;
  FDiskOffset = field->FDiskOffset;
  FMemoryOffset = field->FMemoryOffset;
  FBLOBCompressionAlgorithm = field->FBLOBCompressionAlgorithm;
  FBLOBCompressionMode = field->FBLOBCompressionMode;
  FBLOBBlockSize = field->FBLOBBlockSize;
  FAutoincIncrement = field->FAutoincIncrement;
  FAutoincInitialValue = field->FAutoincInitialValue;
  FAutoincMinValue = field->FAutoincMinValue;
  FAutoincMaxValue = field->FAutoincMaxValue;
  FAutoincCycled = field->FAutoincCycled;
  // Parses the copied default again instead of sharing the source's expression, because each
  // definition owns its own.
  SetDefaultValue(field->FDefaultValue);
}

void TOrvFieldDef::LoadFromStream(TStream& stream) {
  TOrvMetaObjectDef::LoadFromStream(stream);

  // The position is taken before each checked read, so an error reports where the bad value starts
  // and not where the stream stands afterwards.
  int64_t position = stream.GetPosition();
  const auto baseType = ReadStored<uint8_t>(stream, 10187);
  if (!HasDataTypeSize(static_cast<TOrvBaseFieldType>(baseType))) {
    RaiseInvalidStoredValue(10187, position, baseType);
  }
  FBaseFieldType = static_cast<TOrvBaseFieldType>(baseType);

  position = stream.GetPosition();
  const auto advancedType = ReadStored<uint8_t>(stream, 10188);
  // The range test comes first, so only numbers up to aftGuid reach the type table. FBaseFieldType
  // is already known to be valid, so an advanced type without a base type fails the comparison
  // too.
  if (advancedType > aftGuid ||
      AdvancedToBaseFieldType(static_cast<TOrvAdvancedFieldType>(advancedType)) != FBaseFieldType) {
    RaiseInvalidStoredValue(10188, position, advancedType);
  }
  FAdvancedFieldType = static_cast<TOrvAdvancedFieldType>(advancedType);

  position = stream.GetPosition();
  FFieldSize = ReadStored<int32_t>(stream, 10189);
  // Uses the same test as RecalcDataSizes, so a bad size raises here with its stream position and
  // the recalculation at the end cannot fail on it.
  if (MemorySizeOf(FBaseFieldType, FFieldSize) < 0) {
    RaiseInvalidStoredValue(10189, position, FFieldSize);
  }

  // Must be the same condition as in SaveToStream; otherwise every later value would be read from
  // the wrong place.
  if (IsBLOBBaseType(FBaseFieldType)) {
    position = stream.GetPosition();
    const auto algorithm = ReadStored<uint8_t>(stream, 10192);
    if (algorithm > acaPPM) RaiseInvalidStoredValue(10192, position, algorithm);
    FBLOBCompressionAlgorithm = static_cast<TOrvCompressionAlgorithm>(algorithm);
    position = stream.GetPosition();
    FBLOBCompressionMode = ReadStored<uint8_t>(stream, 10193);
    if (FBLOBCompressionMode > 9) RaiseInvalidStoredValue(10193, position, FBLOBCompressionMode);
    FBLOBBlockSize = ReadStored<int32_t>(stream, 10194);
  }

  FAutoincIncrement = ReadStored<int64_t>(stream, 30407);
  FAutoincInitialValue = ReadStored<int64_t>(stream, 30408);
  FAutoincMinValue = ReadStored<int64_t>(stream, 30409);
  FAutoincMaxValue = ReadStored<int64_t>(stream, 30410);
  FAutoincCycled = ReadStoredBoolean(stream, 30411);

  // The old expression and value go first, so a failing read cannot leave the previous default
  // behind.
  FDefaultValueExpr.reset();
  FDefaultValue.Clear();
  FDefaultValue.LoadFromStream(stream);
  RebuildDefaultValueExpression();
  RecalcDataSizes();
}

void TOrvFieldDef::SaveToStream(TStream& stream) const {
  TOrvMetaObjectDef::SaveToStream(stream);
  // Order and widths must mirror LoadFromStream. Between the header and the default value this
  // writes 1+1+4+32+1 = 39 bytes, or 45 for a BLOB type.
  WriteStored<uint8_t>(stream, FBaseFieldType, 10170);
  WriteStored<uint8_t>(stream, FAdvancedFieldType, 10171);
  WriteStored<int32_t>(stream, FFieldSize, 10172);
  if (IsBLOBBaseType(FBaseFieldType)) {
    WriteStored<uint8_t>(stream, FBLOBCompressionAlgorithm, 10175);
    WriteStored<uint8_t>(stream, FBLOBCompressionMode, 10176);
    WriteStored<int32_t>(stream, FBLOBBlockSize, 10177);
  }
  WriteStored<int64_t>(stream, FAutoincIncrement, 30412);
  WriteStored<int64_t>(stream, FAutoincInitialValue, 30413);
  WriteStored<int64_t>(stream, FAutoincMinValue, 30414);
  WriteStored<int64_t>(stream, FAutoincMaxValue, 30415);
  WriteStoredBoolean(stream, FAutoincCycled, 30416);
  FDefaultValue.SaveToStream(stream);
}

void TOrvFieldDef::SetFieldDefDataType(TOrvAdvancedFieldType advancedFieldType,
                                       int32_t fieldSize) {
  // Looked up and checked before any member changes, so an unsupported type leaves the definition
  // as it was.
  const TOrvBaseFieldType baseType = AdvancedToBaseFieldType(advancedFieldType);
  if (baseType == bftUnknown) {
    throw EOrvException(30007, "Unsupported data type '%s'",
                        {AdvancedFieldTypeName(advancedFieldType)});
  }
  FAdvancedFieldType = advancedFieldType;
  FBaseFieldType = baseType;
  FFieldSize = fieldSize;
  RecalcDataSizes();
}

void TOrvFieldDef::SetFieldDefDataType(TOrvBaseFieldType baseFieldType, int32_t fieldSize) {
  const TOrvAdvancedFieldType advancedType = BaseToAdvancedFieldType(baseFieldType);
  if (advancedType == aftUnknown) {
    throw EOrvException(30008, "Unsupported data type '%s'", {BaseFieldTypeName(baseFieldType)});
  }
  FBaseFieldType = baseFieldType;
  FAdvancedFieldType = advancedType;
  FFieldSize = fieldSize;
  RecalcDataSizes();
}

void TOrvFieldDef::RecalcDataSizes() {
  const int64_t size = HasDataTypeSize(FBaseFieldType) ? MemorySizeOf(FBaseFieldType, FFieldSize)
                                                       : GetDataTypeSize(FBaseFieldType, 0);
  if (size < 0) {
    throw EOrvException(20323, "Invalid size %d of field '%s'", {FFieldSize, GetName()});
  }
  FMemoryDataSize = static_cast<int32_t>(size);
  FDiskDataSize = IsBLOBBaseType(FBaseFieldType) ? 6 : FMemoryDataSize;
}

void TOrvFieldDef::RebuildDefaultValueExpression() {
  FDefaultValueExpr.reset();
  if (!IsDefaultValueExpression(FDefaultValue)) return;
  std::unique_ptr<TOrvBaseExpression> expression = CreateExpression();
  // The parser takes UTF-8, so wide and ANSI defaults each need their own conversion.
  expression->ParseForDefaultValueExpression(
      FDefaultValue.IsWideStringDataType() ? WideToUtf8(FDefaultValue.GetAsWideString())
                                           : AnsiToUtf8(FDefaultValue.GetAsAnsiString()));
  FDefaultValueExpr = std::move(expression);
}

void TOrvFieldDef::SetDefaultValue(const TOrvVariant& value) {
  FDefaultValue.Assign(value, true);
  RebuildDefaultValueExpression();
}

// 8 fields give 1 + 0 = 1 byte, 9 give 1 + 1 = 2, and no fields give 0.
int32_t NullBitmapSize(int32_t fieldCount) { return fieldCount / 8 + (fieldCount % 8 > 0); }

TOrvFieldDef* TOrvFieldDefs::InternalAddCreated() { return AddNew<TOrvFieldDef>(); }

void TOrvFieldDefs::LoadFromStream(TStream& stream) {
  const int32_t count = LoadCount(stream, 10159);
  for (int32_t i = 0; i < count; ++i) AddCreated()->LoadFromStream(stream);
}

void TOrvFieldDefs::SaveToStream(TStream& stream) const {
  TOrvMetaObjectDefs::SaveToStream(stream);
  for (int32_t i = 0; i < GetCount(); ++i) GetDef(i)->SaveToStream(stream);
}

// Checking the memory form covers the disk form too, since a field never takes more bytes on disk
// than in memory.
void TOrvFieldDefs::RecalcFieldOffsets() {
  // Checks the whole record first, so that no offset is moved when it does not fit.
  GetMemoryRecordBufferSize();
  // The field count may be unchanged, so only this flag tells GetRecordLayout that the offsets
  // moved.
  FLayoutCurrent = false;
  // For a 4-byte field, a BLOB and another 4-byte field, the bitmap takes 1 byte; memory offsets
  // are 1, 5 and 15, disk offsets 1, 5 and 11.
  int32_t memoryOffset = NullBitmapSize(GetCount());
  int32_t diskOffset = memoryOffset;
  for (int32_t i = 0; i < GetCount(); ++i) {
    TOrvFieldDef* field = GetDef(i);
    field->SetMemoryOffset(memoryOffset);
    field->SetDiskOffset(diskOffset);
    memoryOffset += field->GetMemoryDataSize();
    diskOffset += field->GetDiskDataSize();
  }
}

void TOrvFieldDefs::AssignChecked(const TOrvMetaObjectDefs& source) {
  // Cleared before copying, so that a copy that raises part-way does not leave an old layout
  // marked current.
  FLayoutCurrent = false;
  TOrvMetaObjectDefs::AssignChecked(source);
}

const TOrvRecordLayout& TOrvFieldDefs::GetRecordLayout() const {
  // The count comparison catches fields added or removed since the layout was built.
  if (FLayoutCurrent && FLayout.FieldCount == GetCount()) return FLayout;
  TOrvRecordLayout layout;
  layout.FieldCount = GetCount();
  layout.MemoryRecordBufferSize = GetMemoryRecordBufferSize();
  layout.DiskRecordBufferSize = GetDiskRecordBufferSize();
  const int32_t bitmapSize = NullBitmapSize(GetCount());
  if (bitmapSize > 0) layout.Runs.push_back({0, 0, bitmapSize});
  for (int32_t i = 0; i < GetCount(); ++i) {
    const TOrvFieldDef& field = *GetDef(i);
    const int32_t memory = field.GetMemoryOffset(), disk = field.GetDiskOffset();
    const int32_t size = field.GetDiskDataSize();
    if (size == 0) continue;
    TOrvRecordLayout::TRun* last = layout.Runs.empty() ? nullptr : &layout.Runs.back();
    // A field joins the last run only when it follows it in both forms. With the three fields
    // above, the bitmap, first field and BLOB id become {0, 0, 11}; the last field is at memory
    // 15, not 11, so it starts {15, 11, 4}.
    if (last && last->MemoryOffset + last->Size == memory && last->DiskOffset + last->Size == disk)
      last->Size += size;
    else
      layout.Runs.push_back({memory, disk, size});
  }
  // The runs fill a form when each starts where the one before ends and the last ends the form.
  int32_t memoryEnd = 0, diskEnd = 0;
  bool memoryFilled = true, diskFilled = true;
  for (const TOrvRecordLayout::TRun& run : layout.Runs) {
    memoryFilled = memoryFilled && run.MemoryOffset == memoryEnd;
    diskFilled = diskFilled && run.DiskOffset == diskEnd;
    memoryEnd = run.MemoryOffset + run.Size;
    diskEnd = run.DiskOffset + run.Size;
  }
  // The end is compared as well, because a BLOB in last place leaves its gap after the final run.
  // In the example the disk runs meet at 11 and end at 15, the full size, while memory has a gap
  // from 11 to 15.
  layout.RunsFillMemoryForm = memoryFilled && memoryEnd == layout.MemoryRecordBufferSize;
  layout.RunsFillDiskForm = diskFilled && diskEnd == layout.DiskRecordBufferSize;
  // Built in a local and moved in last, so a size error leaves the cached layout untouched.
  // Callers get a reference to the member, whose contents change at the next rebuild.
  FLayout = std::move(layout);
  FLayoutCurrent = true;
  return FLayout;
}

int32_t TOrvFieldDefs::GetMemoryRecordBufferSize() const { return RecordBufferSize(true); }

int32_t TOrvFieldDefs::GetDiskRecordBufferSize() const { return RecordBufferSize(false); }

int32_t TOrvFieldDefs::RecordBufferSize(bool memoryForm) const {
  // Summed in 64 bits and checked after each field, so the total cannot wrap before it is
  // compared; a record of exactly MaxMemoryBlockSize bytes is accepted.
  int64_t size = NullBitmapSize(GetCount());
  for (int32_t i = 0; i < GetCount(); ++i) {
    const TOrvFieldDef* field = GetDef(i);
    size += memoryForm ? field->GetMemoryDataSize() : field->GetDiskDataSize();
    if (size > MaxMemoryBlockSize) {
      throw EOrvException(20324, "Record buffer of %d fields is larger than %d bytes",
                          {GetCount(), MaxMemoryBlockSize});
    }
  }
  return static_cast<int32_t>(size);
}

}  // namespace orv
