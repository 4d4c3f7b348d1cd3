// The data-set framework's field types: what kind of value a field of a data set holds. The members
// keep the framework's published order, so the ordinal of each is the published one and can be
// stored or shown as a number.
#pragma once

#include <cstdint>

namespace orv {

enum TFieldType : uint8_t {
  ftUnknown,          // 0
  ftString,
  ftSmallint,
  ftInteger,
  ftWord,
  ftBoolean,          // 5
  ftFloat,
  ftCurrency,
  ftBCD,
  ftDate,
  ftTime,             // 10
  ftDateTime,
  ftBytes,
  ftVarBytes,
  ftAutoInc,
  ftBlob,             // 15
  ftMemo,
  ftGraphic,
  ftFmtMemo,
  ftParadoxOle,
  ftDBaseOle,         // 20
  ftTypedBinary,
  ftCursor,
  ftFixedChar,
  ftWideString,
  ftLargeint,         // 25
  ftADT,
  ftArray,
  ftReference,
  ftDataSet,
  ftOraBlob,          // 30
  ftOraClob,
  ftVariant,
  ftInterface,
  ftIDispatch,
  ftGuid,             // 35
  ftTimeStamp,
  ftFMTBcd,
  ftFixedWideChar,
  ftWideMemo,
  ftOraTimeStamp,     // 40
  ftOraInterval,
  ftLongWord,
  ftShortint,
  ftByte,
  ftExtended,         // 45
  ftConnection,
  ftParams,
  ftStream,
  ftTimeStampOffset,
  ftObject,           // 50
  ftSingle,           // 51, the last member
};

}  // namespace orv
