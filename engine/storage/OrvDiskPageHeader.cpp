#include "engine/storage/OrvDiskPageHeader.h"

#include <cstring>

#include "engine/foundations/OrvBytes.h"

namespace orv {

TOrvDiskPageHeader TOrvDiskPageHeader::Fresh() {
  TOrvDiskPageHeader header;
  header.Signature = {'O', 'R', 'V', 'P'};
  header.NextPageNo = -1;
  header.ObjectID = -1;
  header.RecordID = {-1, 0};
  return header;
}

void TOrvDiskPageHeader::Store(void* dest, bool keepReserved) const {
  auto* p = static_cast<uint8_t*>(dest);
  std::memcpy(p, Signature.data(), 4);
  StoreValue(p + StateOffset, State);
  StoreValue(p + PageTypeOffset, PageType);
  StoreValue(p + 10, NextPageNo);
  StoreValue(p + 14, CRC32);
  p[18] = CRCType;
  p[19] = HashType;
  p[20] = Cipherype;
  p[21] = MACType;
  StoreValue(p + 22, ObjectID);
  RecordID.Store(p + 26);
  if (!keepReserved) std::memcpy(p + 32, Reserved.data(), Reserved.size());
}

TOrvDiskPageHeader TOrvDiskPageHeader::Load(const void* source) {
  const auto* p = static_cast<const uint8_t*>(source);
  TOrvDiskPageHeader header;
  std::memcpy(header.Signature.data(), p, 4);
  header.State = LoadValue<int32_t>(p + StateOffset);
  header.PageType = LoadValue<uint16_t>(p + PageTypeOffset);
  header.NextPageNo = LoadValue<int32_t>(p + 10);
  header.CRC32 = LoadValue<uint32_t>(p + 14);
  header.CRCType = p[18];
  header.HashType = p[19];
  header.Cipherype = p[20];
  header.MACType = p[21];
  header.ObjectID = LoadValue<int32_t>(p + 22);
  header.RecordID = TOrvPageItemID::Load(p + 26);
  std::memcpy(header.Reserved.data(), p + 32, header.Reserved.size());
  return header;
}

}  // namespace orv
