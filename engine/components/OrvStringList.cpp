/*
 * Keeps text as separate lines and reports changes to an optional handler. Add, SetText and a
 * Clear that removes something end in Changed, which calls the handler at once or, during an
 * update, only sets a flag that the outermost EndUpdate turns into a single call.
 */
#include "engine/components/OrvStringList.h"

namespace orv {

std::string TOrvStringList::Text() const {
  std::string text;
  for (size_t i = 0; i < FLines.size(); ++i) {
    if (i > 0) text += '\n';
    text += FLines[i];
  }
  return text;
}

void TOrvStringList::SetText(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '\r' && text[i] != '\n') {
      ++i;
      continue;
    }
    lines.push_back(text.substr(start, i - start));
    // CR LF counts as one break; taken separately, "a\r\nb" would gain an empty line.
    i += (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
    start = i;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  FLines = std::move(lines);
  Changed();
}

void TOrvStringList::Add(const std::string& line) {
  FLines.push_back(line);
  Changed();
}

void TOrvStringList::Clear() {
  if (FLines.empty()) return;
  FLines.clear();
  Changed();
}

void TOrvStringList::EndUpdate() {
  // An unmatched EndUpdate is ignored, so the count stays at zero or above.
  if (FUpdateCount == 0 || --FUpdateCount > 0) return;
  if (!FChangedInUpdate) return;
  FChangedInUpdate = false;
  if (FOnChange) FOnChange();
}

void TOrvStringList::Changed() {
  if (FUpdateCount > 0) {
    FChangedInUpdate = true;
    return;
  }
  if (FOnChange) FOnChange();
}

}  // namespace orv
