/*
 * Turns a field definition into a field object of the matching class. CreateDefaultField lets
 * NewField pick the class from the type, then copies the name and required flag onto the result.
 * It does not attach the field to a dataset; that remains for the caller.
 */
#include "platform/data/FieldClasses.h"

#include "platform/data/BlobFields.h"
#include "platform/data/BytesFields.h"
#include "platform/data/DataTexts.h"
#include "platform/data/DatabaseError.h"
#include "platform/data/DateTimeFields.h"
#include "platform/data/FieldDefs.h"
#include "platform/data/NumericFields.h"
#include "platform/data/StringFields.h"

namespace orv {

namespace {

// Only text and bytes kinds take the definition's size; for the others it is dropped. The blob and
// memo classes each serve several types, so they receive the type itself to keep ftOraBlob apart
// from ftBlob. Nullptr means no class exists, as for ftBCD or ftCursor.
TField* NewField(TFieldType type, int size, TComponent* owner) {
  switch (type) {
    case ftString: return new TStringField(owner, size);
    case ftFixedChar: return new TFixedCharField(owner, size);
    case ftGuid: return new TGuidField(owner);
    case ftWideString: return new TWideStringField(owner, size);
    case ftSmallint: return new TSmallintField(owner);
    case ftInteger: return new TIntegerField(owner);
    case ftAutoInc: return new TAutoIncField(owner);
    case ftWord: return new TWordField(owner);
    case ftLargeint: return new TLargeintField(owner);
    case ftFloat: return new TFloatField(owner);
    case ftCurrency: return new TCurrencyField(owner);
    case ftBoolean: return new TBooleanField(owner);
    case ftDate: return new TDateField(owner);
    case ftTime: return new TTimeField(owner);
    case ftDateTime: return new TDateTimeField(owner);
    case ftTimeStamp: return new TSQLTimeStampField(owner);
    case ftBytes: return new TBytesField(owner, size);
    case ftVarBytes: return new TVarBytesField(owner, size);
    case ftBlob:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob: return new TBlobField(owner, type);
    case ftGraphic: return new TGraphicField(owner);
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob: return new TMemoField(owner, type);
    case ftWideMemo: return new TWideMemoField(owner);
    default: return nullptr;
  }
}

}  // namespace

TField* CreateDefaultField(const TFieldDef& def, TComponent* owner) {
  // An unknown type is answered quietly, before NewField, whose nullptr for the same type would be
  // raised as an error below.
  if (def.DataType() == ftUnknown) return nullptr;
  TField* field = NewField(def.DataType(), def.Size(), owner);
  if (!field) DatabaseErrorFmt(DataTexts::SUnknownFieldType, {def.Name()});
  field->SetFieldName(def.Name());
  field->SetRequired(def.Required());
  return field;
}

}  // namespace orv
