// TOrvStringList: an ordered list of text lines with a change event, the form in which a query
// keeps its SQL text. Every change fires OnChange once, or once at the outermost EndUpdate when
// changes were made between BeginUpdate and EndUpdate.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace orv {

class TOrvStringList {
public:
  using TChangeEvent = std::function<void()>;

  int Count() const { return static_cast<int>(FLines.size()); }
  const std::string& Strings(int index) const { return FLines.at(static_cast<size_t>(index)); }
  // The lines joined by "\n", with no line break after the last one.
  std::string Text() const;
  // Splits at "\r\n", "\n" or "\r"; a line break at the very end makes no empty last line, so
  // "" gives no lines.
  void SetText(const std::string& text);
  void Add(const std::string& line);
  void Clear();
  void Assign(const TOrvStringList& source) { SetText(source.Text()); }

  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  void SetOnChange(TChangeEvent handler) { FOnChange = std::move(handler); }

private:
  void Changed();

  std::vector<std::string> FLines;
  int FUpdateCount = 0;
  bool FChangedInUpdate = false;
  TChangeEvent FOnChange;
};

}  // namespace orv
