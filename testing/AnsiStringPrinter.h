// Shows the bytes of an ANSI text in GoogleTest failure messages. Include it in a test that
// compares AnsiString values; the printer lives beside AnsiString so that GoogleTest finds it.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "platform/os/AnsiString.h"

namespace orv {

inline void PrintTo(const AnsiString& text, std::ostream* out) {
  *out << ::testing::PrintToString(text.bytes());
}

}  // namespace orv
