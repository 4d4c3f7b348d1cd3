// The main of every test program: GoogleTest with the leak listener, and the engine's own cursors
// installed as the program's start-up installs them, so that storage work that reads a table
// through one (filling a new index) runs in every test.
#include <gtest/gtest.h>

#include "engine/components/OrvLocalCursor.h"
#include "testing/LeakListener.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  orv::InstallLocalEngineCursors();
  ::testing::UnitTest::GetInstance()->listeners().Append(new orv::testing::TLeakListener);
  return RUN_ALL_TESTS();
}
