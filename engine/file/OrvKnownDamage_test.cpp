#include "engine/file/OrvKnownDamage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file/OrvDamageCodes.h"
#include "engine/foundations/OrvExcept.h"

namespace orv {
namespace {

// The text of a source file without its comments, strings and character literals, so that what
// is left of a number is code.
std::string CodeOnly(const std::string& source) {
  std::string out;
  out.reserve(source.size());
  for (size_t i = 0; i < source.size(); ++i) {
    const char c = source[i];
    const char next = i + 1 < source.size() ? source[i + 1] : '\0';
    if (c == '/' && next == '/') {
      i = source.find('\n', i);
      if (i == std::string::npos) break;
      out += '\n';
    } else if (c == '/' && next == '*') {
      i = source.find("*/", i + 2);
      if (i == std::string::npos) break;
      ++i;
      out += ' ';
    } else if (c == '"' || c == '\'') {
      for (++i; i < source.size() && source[i] != c; ++i)
        if (source[i] == '\\') ++i;
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

bool WordOrPoint(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

// The five-digit numbers of the text in the bands of the engine's error codes (10xxx, 20xxx,
// 30xxx), each standing alone (not part of a name or a longer number).
std::vector<int32_t> CodeNumbers(const std::string& code) {
  std::vector<int32_t> numbers;
  for (size_t i = 0; i + 5 <= code.size(); ++i) {
    if (i > 0 && WordOrPoint(code[i - 1])) continue;
    const std::string_view digits(code.data() + i, 5);
    if (!std::all_of(digits.begin(), digits.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) ||
        digits[0] < '1' || digits[0] > '3' || digits[1] != '0' ||
        (i + 5 < code.size() && WordOrPoint(code[i + 5])))
      continue;
    numbers.push_back(std::stoi(std::string(digits)));
    i += 4;
  }
  return numbers;
}

// Every number of the engine's own sources (tests and the lists themselves aside) in the bands of
// its error codes, with a file that holds it: each raise site's code, whether written at the raise
// or handed to the routine that raises.
std::map<int32_t, std::string> CodesInEngineSources(const std::filesystem::path& root) {
  std::map<int32_t, std::string> codes;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "engine")) {
    const std::string name = entry.path().filename().string();
    const std::string extension = entry.path().extension().string();
    if ((extension != ".cpp" && extension != ".h") || name.ends_with("_test.cpp") ||
        name.starts_with("OrvDamageCodes."))
      continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    for (const int32_t number : CodeNumbers(CodeOnly(text.str()))) codes.emplace(number, name);
  }
  return codes;
}

TEST(OrvDamageCodes, EveryCodeTheEngineRaisesIsInExactlyOneListWithItsReason) {
  const char* source = std::getenv("ORV_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "ORV_SOURCE_DIR names the source tree";
  const std::map<int32_t, std::string> raised = CodesInEngineSources(source);
  // A scan that found the well-known sites is a scan of the right tree.
  for (const int32_t known : {20299, 30446, 10087, 30004, 20205})
    ASSERT_TRUE(raised.count(known)) << known;

  std::map<int32_t, int> lists;  // code -> the lists that hold it
  for (const auto& list : {DamageErrorCodes(), OtherErrorCodes()})
    for (const TOrvErrorCodeReason& entry : list) {
      ++lists[entry.Code];
      EXPECT_GT(std::string(entry.Reason).size(), 5u) << entry.Code << " has no reason";
      EXPECT_TRUE(raised.count(entry.Code)) << entry.Code << " is listed but raised nowhere";
    }
  for (const auto& [code, file] : raised) {
    const int held = lists.count(code) ? lists.at(code) : 0;
    EXPECT_NE(held, 0) << code << " (" << file << ") is in neither list";
    EXPECT_LE(held, 1) << code << " (" << file << ") is in both lists";
  }
}

TEST(OrvKnownDamage, AnErrorIsDamageUnlessItsCodeSaysSomethingElse) {
  // The codes a damaged file was seen to raise, and the checks that were damage already.
  for (const int32_t code : {20299, 30434, 20345, 20333, 10087, 10088, 10089, 20143, 20170,
                             30446, 20153, 20140, 20554, 20556})
    EXPECT_TRUE(TOrvKnownDamage::IsDamage(EOrvException(code, "x"))) << code;
  // Locks, the session file, the memory limit, read-only, a later format, no room for a
  // rebuild, an SQL text, a value given.
  for (const int32_t code : {20205, 20209, 20213, 20241, 30004, 20557, 20561, 20303, 20160,
                             30319})
    EXPECT_FALSE(TOrvKnownDamage::IsDamage(EOrvException(code, "x"))) << code;
}

TEST(OrvKnownDamage, AnErrorRaisedAgainIsClassedByTheErrorItCarries) {
  const EOrvException inner(20299, "Error reading database file page. Page No: %d, type %d",
                            {16777200, 3});
  // A lock code wrapping a damaged page: damage; a damage code wrapping a lock: no damage.
  const EOrvException outer(20209, "Cannot open table: %s", {inner.Message});
  EXPECT_EQ(TOrvKnownDamage::CodeOf(outer), 20299);
  EXPECT_TRUE(TOrvKnownDamage::IsDamage(outer));
  const EOrvException locked(20205, "Cannot lock record");
  EXPECT_FALSE(TOrvKnownDamage::IsDamage(EOrvException(20299, "Read: %s", {locked.Message})));

  TOrvKnownDamage known;
  known.Note(7, locked);
  EXPECT_NO_THROW(known.CheckFile());
  known.Note(7, outer);
  try {
    known.CheckTable(7);
    ADD_FAILURE() << "the table's damage was not raised";
  } catch (const EOrvException& error) {
    EXPECT_EQ(error.NativeError, 20209);
  }
}

}  // namespace
}  // namespace orv
