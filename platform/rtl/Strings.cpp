/*
 * Keeps the lines and their objects in two parallel vectors, so each change here writes both and
 * entry i of one always belongs to entry i of the other. Changes end in `Changed`, which fires
 * `OnChange` at once or, between `BeginUpdate` and `EndUpdate`, only notes that there was one.
 */
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <numeric>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Properties.h"
#include "platform/windows/Collation.h"

namespace vcl {

const TClass& TStrings::Class() {
  static const auto info = DescribeClass<TStrings, TPersistent>("TStrings");
  return info;
}

void TStrings::EndUpdate() {
  // A call too many finds the count at 0 and does nothing. With two nested updates the first call
  // only takes the count from 2 to 1.
  if (FUpdateCount > 0 && --FUpdateCount == 0 && FChanged) Changed();
}

const std::string& TStrings::GetString(int index) const {
  CheckListIndex(index, GetCount());
  return FLines[index];
}

TObject* TStrings::GetObject(int index) const {
  CheckListIndex(index, GetCount());
  return FObjects[index];
}

std::string TStrings::GetText() const {
  std::string text;
  for (const std::string& line : FLines) text.append(line).append("\r\n");
  return text;
}

void TStrings::SetText(std::string_view text) {
  // Built apart from `FLines`, so `text` may be a view into one of the present lines.
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::string& line = lines.emplace_back(text.substr(0, text.find_first_of("\r\n")));
    text.remove_prefix(line.size());
    // CR and then LF are dropped at most once each, so CR LF is one break: "a\r\n\r\nb" gives "a",
    // "" and "b". A break at the very end adds no empty line.
    if (text.starts_with('\r')) text.remove_prefix(1);
    if (text.starts_with('\n')) text.remove_prefix(1);
  }
  FObjects.assign(lines.size(), nullptr);
  FLines = std::move(lines);
  Changed();
}

int TStrings::Add(std::string_view line, TObject* object) {
  const int index = GetCount();
  FLines.emplace_back(line);
  FObjects.push_back(object);
  Changed();
  return index;
}

void TStrings::Sort() {
  // Sorts indexes, not lines, so that one order serves both vectors: "b", "A" gives the order 1,
  // 0. The comparison reads `FLines`, which is therefore emptied only afterwards.
  std::vector<std::size_t> order(FLines.size());
  std::iota(order.begin(), order.end(), 0);
  std::ranges::stable_sort(order, [this](std::size_t a, std::size_t b) {
    return win::CompareString(FLines[a], FLines[b], win::Case::Ignore) < 0;
  });
  std::vector<std::string> lines = std::exchange(FLines, {});
  const std::vector<TObject*> objects = std::exchange(FObjects, {});
  for (const std::size_t index : order) {
    FLines.push_back(std::move(lines[index]));
    FObjects.push_back(objects[index]);
  }
  Changed();
}

void TStrings::Assign(const TPersistent& source) {
  const auto* list = dynamic_cast<const TStrings*>(&source);
  if (!list) return TPersistent::Assign(source);
  FLines = list->FLines;
  FObjects = list->FObjects;
  Changed();
}

void TStrings::Changed() {
  // At a count of 0 this also clears the note, so the next update starts without one.
  FChanged = FUpdateCount > 0;
  if (!FChanged) Fire(OnChange, this);
}

}  // namespace vcl
