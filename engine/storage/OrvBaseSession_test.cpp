// The named objects of a session: one per identity, found by id or by name in any letter case.
#include "engine/storage/OrvBaseSession.h"

#include <gtest/gtest.h>

#include "testing/RaisedErrors.h"
#include "testing/TestSession.h"

namespace orv {
namespace {

using TSequenceValue = TOrvSessionNamedObjectSequenceValue;

// The value with id 6 goes in between the two values of id 5, so the test also shows that a
// replacement leaves its neighbour in place.
TEST(SessionObjects, SecondValueOfAnIdReplacesTheFirst) {
  testing::TTestSession session;
  session.SetObject(std::make_unique<TSequenceValue>(5, 10));
  session.SetObject(std::make_unique<TSequenceValue>(6, 1));
  session.SetObject(std::make_unique<TSequenceValue>(5, 11));
  EXPECT_EQ(dynamic_cast<TSequenceValue&>(*session.GetObjectByID(5)).GetValue(), 11);
  // One delete has to be enough: had the first value of id 5 stayed beside the second, the lookup
  // below would still find an object.
  session.DeleteObject(5);
  EXPECT_EQ(session.GetObjectByID(5), nullptr) << "only one object had id 5";
  EXPECT_NE(session.GetObjectByID(6), nullptr);
  session.DeleteObject(42);  // nothing to delete
}

TEST(SessionObjects, ObjectWithoutAnIdReplacesOneOfTheSameNameInAnyCase) {
  testing::TTestSession session;
  session.SetObject(std::make_unique<TOrvSessionNamedObject>("Sequenza"));
  session.SetObject(std::make_unique<TOrvSessionNamedObject>("Città"));
  TOrvSessionNamedObject* held = session.GetObjectByName("CITTÀ");
  ASSERT_NE(held, nullptr);
  session.SetObject(std::make_unique<TOrvSessionNamedObject>("CITTÀ"));
  // The name comes back in the new spelling, which proves a replacement; a lookup alone would
  // succeed with the old object too, since à and À match.
  EXPECT_EQ(session.GetObjectByName("città")->GetName(), "CITTÀ");
  EXPECT_NE(session.GetObjectByName("SEQUENZA"), nullptr);
  EXPECT_EQ(session.GetObjectByName("other"), nullptr);
  // Objects made from a name alone are found under id -1, so only their names can tell them apart.
  EXPECT_EQ(session.GetObjectByID(-1)->GetName(), "Sequenza") << "the first object wins";
}

TEST(SessionObjects, NewSessionAndNames) {
  testing::TTestSession session(-1);
  EXPECT_EQ(session.GetSessionID(), -1);
  EXPECT_FALSE(session.GetInTransaction());
  EXPECT_EQ(TOrvSessionNamedObject(3).GetName(), "");
  EXPECT_EQ(testing::NativeErrorOf([] { TOrvSessionNamedObject(std::string(256, 'n')); }), 20322);
}

}  // namespace
}  // namespace orv
