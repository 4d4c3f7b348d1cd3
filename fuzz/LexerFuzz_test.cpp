// A seeded run of the lexer's fuzz entry point inside the test suite, over texts put together from
// the pieces the scanner treats specially. ORV_FUZZ_ITERATIONS sets a longer run; a failure names
// the iteration, so it can be replayed.
#include "fuzz/LexerFuzz.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace orv {
namespace {

// Words, numbers, operators, quotes, comments, parameters, line ends, accents, a character beyond
// U+FFFF, and bytes that are not UTF-8.
const std::vector<std::string> Pieces = {
    "SELECT", "select", "zone", "a", "T", " ", "  ", "\n", "\r\n", "\r", "\t", "'", "''", "\"",
    "[", "]", "`", "\\", "(", ")", ",", ".", ";", ":", "?", ":ID", ":id", ":\"My Param\"",
    ":[x]", ":'x'", ":Y", "--", "/*", "*/", "1", "12", "1.5", "E", "e", "+", "-", "*", "/", "<",
    ">", "=", "|", "!", "\xC3\xA0", "\xF0\x9D\x84\x9E", "\xFF", "\xC3", "\xED\xA0\x80", "END-EXEC"};

int IterationCount() {
  const char* value = std::getenv("ORV_FUZZ_ITERATIONS");
  return value ? std::atoi(value) : 50000;
}

TEST(LexerFuzzTest, TextsOfSpecialPiecesKeepTheContract) {
  std::mt19937 rng(20261212);
  const int iterations = IterationCount();
  for (int i = 0; i < iterations; ++i) {
    std::string input(1, static_cast<char>(rng() % 4));
    const int pieces = 1 + static_cast<int>(rng() % 24);
    for (int p = 0; p < pieces; ++p) input += Pieces[rng() % Pieces.size()];
    std::string failure;
    ASSERT_TRUE(FuzzLexer(reinterpret_cast<const uint8_t*>(input.data()), input.size(), failure))
        << failure << " (iteration " << i << ", text '" << input.substr(1) << "')";
  }
}

}  // namespace
}  // namespace orv
