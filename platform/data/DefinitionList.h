// The list behind a dataset's field and index definitions: owned items in order, and whether
// they hold the dataset's current definitions (Updated; adding or clearing resets it, Update of
// the list sets it).
#pragma once

#include <memory>
#include <vector>

namespace orv {

template <typename TDef>
class TDefinitionList {
public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TDef& Items(int index) const { return *FItems.at(index); }
  void Clear() {
    FItems.clear();
    FUpdated = false;
  }
  // Makes this list a copy of `source`.
  void Assign(const TDefinitionList& source) {
    if (&source == this) return;
    FItems.clear();
    for (const auto& def : source.FItems) FItems.push_back(std::make_unique<TDef>(*def));
    FUpdated = false;
  }
  bool Updated() const { return FUpdated; }
  void SetUpdated(bool updated) { FUpdated = updated; }

protected:
  TDef& Append(std::unique_ptr<TDef> def) {
    FItems.push_back(std::move(def));
    FUpdated = false;
    return *FItems.back();
  }
  // Unless Updated, asks `refresh` for the current definitions and marks them updated.
  template <typename Refresh>
  void UpdateWith(Refresh refresh) {
    if (FUpdated) return;
    refresh();
    FUpdated = true;
  }

  std::vector<std::unique_ptr<TDef>> FItems;

private:
  bool FUpdated = false;
};

}  // namespace orv
