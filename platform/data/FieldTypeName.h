// The published name of each field type ("String", "Integer", "WideString", ...), for messages.
#pragma once

#include "platform/data/FieldType.h"

namespace orv {

const char* FieldTypeName(TFieldType type);

}  // namespace orv
