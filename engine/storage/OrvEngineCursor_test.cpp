// The storage engine's own cursors come from the factory the components install; the cursor
// base leaves every implementing operation abstract.
#include "engine/storage/OrvEngineCursor.h"

#include <gtest/gtest.h>

#include "engine/storage/OrvCursor.h"
#include "platform/os/Exception.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

// Overrides nothing, yet can be instantiated, because the base's operations are not pure virtual:
// they raise when called.
class PlainCursor : public TOrvCursor {};

std::unique_ptr<TOrvCursor> MakePlainCursor() { return std::make_unique<PlainCursor>(); }

TEST(EngineCursor, ComesFromTheInstalledFactoryOnly) {
  // Empties the slot whatever was installed before, and keeps the old factory so that it can be
  // put back.
  const TOrvEngineCursorFactory previous = InstallEngineCursorFactory(nullptr);
  const EOrvException missing = testing::Raised([] { CreateEngineCursor(); });
  EXPECT_EQ(missing.NativeError, 20369);
  EXPECT_EQ(missing.Message, "Engine cursors are not installed - Native error: 20369");

  InstallEngineCursorFactory(&MakePlainCursor);
  std::unique_ptr<TOrvCursor> cursor = CreateEngineCursor();
  // The dynamic type proves that the installed function made the cursor.
  EXPECT_NE(dynamic_cast<PlainCursor*>(cursor.get()), nullptr);
  // Puts the earlier factory back, since the slot outlives this test, and checks that the swap
  // answers the one it replaced.
  EXPECT_EQ(InstallEngineCursorFactory(previous), &MakePlainCursor);
}

TEST(EngineCursor, BaseLeavesTheImplementingOperationsAbstract) {
  PlainCursor cursor;
  TOrvFieldDefs fields;
  TOrvIndexDefs indexes;
  TOrvConstraintDefs constraints;
  // The arguments only have to compile; each call is expected to raise EAbstractError.
  EXPECT_THROW(cursor.CreateTable(fields, indexes, constraints), EAbstractError);
  EXPECT_THROW(cursor.CloseTable(), EAbstractError);
  EXPECT_THROW(cursor.GetRecordBuffer(grmNext), EAbstractError);
  EXPECT_THROW(cursor.InternalPost(true), EAbstractError);
  EXPECT_THROW(cursor.InternalCreateBlobStream(false, false, 0, bomRead, true), EAbstractError);
}

}  // namespace
}  // namespace orv
