// The main of every test program: GoogleTest with the leak listener, and the database components'
// process-wide state (the engine's built-in databases and services, the session list with the
// default session) started as the program's start-up starts it, before any test measures the
// engine's memory, and ended after the last test.
#include <gtest/gtest.h>

#include "engine/components/OrvMain.h"
#include "testing/LeakListener.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  orv::InitializeOrvMain();
  ::testing::UnitTest::GetInstance()->listeners().Append(new orv::testing::TLeakListener);
  const int result = RUN_ALL_TESTS();
  orv::FinalizeOrvMain();
  return result;
}
