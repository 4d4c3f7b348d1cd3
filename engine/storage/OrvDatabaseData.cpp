#include "engine/storage/OrvDatabaseData.h"

#include "platform/os/Exception.h"

namespace orv {

TOrvTableData* TOrvDatabaseData::CreateTableData(TOrvCursor&) { throw EAbstractError(); }
int32_t TOrvDatabaseData::GetNewObjectId() { throw EAbstractError(); }

}  // namespace orv
