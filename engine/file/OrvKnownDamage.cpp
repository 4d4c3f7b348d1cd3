#include "engine/file/OrvKnownDamage.h"

#include <charconv>
#include <string_view>

#include "engine/file/OrvDamageCodes.h"

namespace orv {

int32_t TOrvKnownDamage::CodeOf(const EOrvException& error) {
  // An error raised again by an outer step carries the text of the one it caught, code and
  // all: the first code in the text is the one met first.
  static constexpr std::string_view kMarker = " - Native error: ";
  const std::string_view text = error.Message;
  const size_t at = text.find(kMarker);
  if (at != std::string_view::npos) {
    std::string_view digits = text.substr(at + kMarker.size());
    while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
    int32_t code = 0;
    const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
    if (failure == std::errc() && end != digits.data()) return code;
  }
  return error.NativeError;
}

bool TOrvKnownDamage::IsDamage(const EOrvException& error) {
  return !IsOtherErrorCode(CodeOf(error));
}

void TOrvKnownDamage::Note(int32_t tableID, const EOrvException& error) {
  if (!IsDamage(error) || !FTables.emplace(tableID, error).second) return;
  if (FFirstTableID == -1) FFirstTableID = tableID;
}

void TOrvKnownDamage::CheckTable(int32_t tableID) const {
  const auto found = FTables.find(tableID);
  if (found != FTables.end()) throw found->second;
}

void TOrvKnownDamage::CheckFile() const {
  if (FFirstTableID != -1) CheckTable(FFirstTableID);
}

}  // namespace orv
