// The owned, ordered list behind the advanced field and index definitions. Names are found by the
// engine's one rule for names (the locale's upper case, engine/storage/OrvNames.h), the first
// match winning; positions outside 0..Count-1 raise ERangeError.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvNames.h"
#include "platform/os/Exception.h"

namespace orv {

template <typename TDef>
class TOrvAdvDefList {
public:
  TOrvAdvDefList() = default;
  TOrvAdvDefList(const TOrvAdvDefList&) = delete;
  TOrvAdvDefList& operator=(const TOrvAdvDefList&) = delete;

  int32_t GetCount() const { return static_cast<int32_t>(FDefsList.size()); }
  TDef* GetDef(int32_t index) const { return FDefsList[CheckedIndex(index)].get(); }
  // Frees the entry at index and stores value; storing the entry already there keeps it.
  void SetDef(int32_t index, std::unique_ptr<TDef> value) {
    std::unique_ptr<TDef>& slot = FDefsList[CheckedIndex(index)];
    if (value.get() == slot.get()) {
      value.release();
      return;
    }
    slot = std::move(value);
  }
  void Clear() { FDefsList.clear(); }
  // The first definition of that name, nil when none.
  TDef* Find(std::string_view name) const {
    const int32_t at = IndexOfName(name);
    return at < 0 ? nullptr : FDefsList[at].get();
  }

protected:
  TDef* Append() {
    FDefsList.push_back(std::make_unique<TDef>());
    return FDefsList.back().get();
  }
  // Frees the first definition of that name; none raises notFoundCode with text ('%s' the name).
  void DeleteNamed(std::string_view name, int32_t notFoundCode, const char* text) {
    const int32_t at = IndexOfName(name);
    if (at < 0) throw EOrvException(notFoundCode, text, {std::string(name)});
    FDefsList.erase(FDefsList.begin() + at);
  }

  std::vector<std::unique_ptr<TDef>> FDefsList;

private:
  size_t CheckedIndex(int32_t index) const {
    if (index < 0 || index >= GetCount()) throw ERangeError();
    return static_cast<size_t>(index);
  }
  int32_t IndexOfName(std::string_view name) const {
    const std::string upper = LocaleUpperName(name);
    for (size_t i = 0; i < FDefsList.size(); ++i) {
      if (LocaleUpperName(FDefsList[i]->GetName()) == upper) return static_cast<int32_t>(i);
    }
    return -1;
  }
};

}  // namespace orv
