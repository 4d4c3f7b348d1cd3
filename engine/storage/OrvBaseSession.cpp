/*
 * Keeps a session's named objects in one owning list that is searched from the front, so a lookup
 * takes time in proportion to its length. Setting an object finds any holder of the same identity
 * through the two getters and replaces it. The getters hand out plain pointers, which stay valid
 * just until that object is replaced or deleted.
 */
#include "engine/storage/OrvBaseSession.h"

#include <algorithm>

#include "engine/storage/OrvNames.h"
#include "platform/data/SameName.h"

namespace orv {

TOrvSessionNamedObject::TOrvSessionNamedObject(std::string_view name) {
  CheckNameLength(name);
  FName = name;
}

void TOrvBaseSession::SetObject(std::unique_ptr<TOrvSessionNamedObject> value) {
  // The identity is read here, before value is moved into the list, and value must not be null.
  const TOrvSessionNamedObject* held = value->GetObjectID() == -1
                                           ? GetObjectByName(value->GetName())
                                           : GetObjectByID(value->GetObjectID());
  if (held) {
    std::erase_if(FSessionNamedObjectList,
                  [held](const auto& object) { return object.get() == held; });
  }
  FSessionNamedObjectList.push_back(std::move(value));
}

TOrvSessionNamedObject* TOrvBaseSession::GetObjectByName(std::string_view objectName) const {
  for (const auto& object : FSessionNamedObjectList) {
    if (SameName(object->GetName(), objectName)) return object.get();
  }
  return nullptr;
}

TOrvSessionNamedObject* TOrvBaseSession::GetObjectByID(int32_t id) const {
  for (const auto& object : FSessionNamedObjectList) {
    if (object->GetObjectID() == id) return object.get();
  }
  return nullptr;
}

void TOrvBaseSession::DeleteObject(int32_t id) {
  const auto found = std::find_if(FSessionNamedObjectList.begin(), FSessionNamedObjectList.end(),
                                  [id](const auto& object) { return object->GetObjectID() == id; });
  if (found != FSessionNamedObjectList.end()) FSessionNamedObjectList.erase(found);
}

}  // namespace orv
