// The main of every test program: GoogleTest with the leak listener.
#include <gtest/gtest.h>

#include "testing/LeakListener.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new orv::testing::TLeakListener);
  return RUN_ALL_TESTS();
}
