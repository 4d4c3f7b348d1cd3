// The ordered collection of definitions: positions, replacing, moving and finding by object id.
#include "engine/storage/OrvMetaObjectDef.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/storage/OrvIndexDefs.h"
#include "platform/os/Exception.h"

namespace orv {
namespace {

// Joins the names without a separator, so with one-letter names the string shows the order and the
// count at once.
std::string Names(const TOrvMetaObjectDefs& defs) {
  std::string names;
  for (int32_t i = 0; i < defs.GetCount(); ++i) names += defs.GetDef(i)->GetName();
  return names;
}

std::unique_ptr<TOrvMetaObjectDef> Index(const char* name, int32_t id) {
  auto index = std::make_unique<TOrvIndexDef>();
  index->SetName(name);
  index->SetObjectID(id);
  return index;
}

TEST(MetaObjectDefs, KeepsItemsInTheOrderTheyArePlaced) {
  TOrvIndexDefs defs;
  defs.InternalAdd(Index("A", 1));
  defs.InternalAdd(Index("B", 2));
  defs.Insert(0, Index("C", 3));
  defs.Insert(3, Index("D", 4));
  EXPECT_EQ(Names(defs), "CABD");
  defs.Move(0, 2);
  EXPECT_EQ(Names(defs), "ABCD");
  defs.SetDef(1, Index("E", 5));
  defs.Delete(3);
  EXPECT_EQ(Names(defs), "AEC");
  // Positions have shifted since the insert: C, with id 3, now stands last at 2.
  EXPECT_EQ(defs.GetDefNumberByObjectId(3), 2);
  EXPECT_EQ(defs.GetDefByObjectId(2), nullptr) << "B was replaced";
  EXPECT_EQ(defs.GetDefNumberByName("e"), 1);

  // Three items are left, so 3 is the first position refused here and as a target of Move, while
  // Insert would still take 3 and refuses from 4 on.
  EXPECT_THROW(defs.GetDef(3), ERangeError);
  EXPECT_THROW(defs.Delete(-1), ERangeError);
  EXPECT_THROW(defs.Insert(5, Index("F", 6)), ERangeError);
  EXPECT_THROW(defs.Move(0, 3), ERangeError);
  defs.Clear();
  EXPECT_EQ(defs.GetCount(), 0);
}

}  // namespace
}  // namespace orv
