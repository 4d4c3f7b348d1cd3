// How a query hands its parameters to the engine: each parameter of Params becomes an engine
// parameter of the same name, whose value is held in the engine type its declared field type
// maps to.
#include <exception>

#include "engine/components/OrvQuery.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvTypes.h"
#include "platform/data/FieldTypeName.h"

namespace orv {

namespace {

// The engine type a parameter of a declared field type is held in; bftUnknown when the engine
// has none for it. The field types that the SQL type table does not name (it gives each engine
// type one field type) are mapped here to the engine type of the same width.
TOrvBaseFieldType ParamBaseType(TFieldType type) {
  switch (type) {
    case ftShortint: return bftSignedInt8;
    case ftByte: return bftUnsignedInt8;
    case ftLongWord: return bftUnsignedInt32;
    case ftSingle: return bftSingle;
    case ftExtended: return bftExtended;
    default: break;
  }
  try {
    return AdvancedToBaseFieldType(FieldTypeToAdvancedFieldType(type));
  } catch (const EOrvException&) {
    return bftUnknown;
  }
}

// The non-null value of a parameter of a known type, written into value (null, of its type).
void SetParamValue(const TParam& param, TOrvVariant& value) {
  switch (param.DataType()) {
    case ftTime: value.SetAsTTime(param.AsDateTime()); return;
    case ftBlob:
    case ftGraphic: {
      const AnsiString bytes = param.AsBlob();
      value.SetData(bytes.data(), static_cast<int32_t>(bytes.size()), bftBlob, true);
      return;
    }
    case ftMemo:
    case ftFmtMemo:
      value.Clear(bftVarchar);
      value.SetAsAnsiString(param.AsMemo());
      return;
    case ftWideMemo:
      value.Clear(bftWideVarchar);
      value.SetAsWideString(param.AsWideMemo());
      return;
    default: value.SetAsVariant(param.Value()); return;
  }
}

}  // namespace

void TOrvQuery::BindParams() {
  // Rebuilt on every run, so that no value of an earlier run is ever bound again.
  TOrvSQLParams& list = FStmtHandle->GetSQLParams();
  list.Clear();
  for (int i = 0; i < FParams.Count(); ++i) {
    const TParam& param = FParams.Items(i);
    TOrvSQLParam& value = list.AddCreated();
    value.Name = param.Name();
    const TFieldType type = param.DataType();
    if (type == ftUnknown) continue;
    const TOrvBaseFieldType baseType = ParamBaseType(type);
    if (baseType == bftUnknown)
      throw EOrvException(20540, "Parameter '%s' of type %s is not supported",
                          {param.Name(), FieldTypeName(type)});
    value.Clear(baseType);
    if (param.IsNull()) continue;
    try {
      SetParamValue(param, value);
    } catch (const std::exception&) {
      throw EOrvException(20541, "Value of parameter '%s' cannot be converted to %s",
                          {param.Name(), FieldTypeName(type)});
    }
  }
}

}  // namespace orv
