#include "platform/ide/Editors.h"

#include <algorithm>

namespace vcl {
namespace {

using detail::TComponentEditorEntry;
using detail::TPropertyEditorEntry;

/// The newest first.
template <class Entry>
std::vector<Entry>& Registered() {
  static std::vector<Entry> entries;
  return entries;
}

template <class Entry>
void Add(Entry entry) {
  Registered<Entry>().insert(Registered<Entry>().begin(), std::move(entry));
}

template <class Entry>
const Entry* FindNearest(const TComponent& component, auto fits) {
  for (const TClass* type = &component.ClassType(); type; type = type->GetParent())
    for (const Entry& entry : Registered<Entry>())
      if (entry.ComponentClass == type && fits(entry)) return &entry;
  return nullptr;
}

const TPropertyEditorEntry* FindEntry(const TComponent& component, const TPropInfo& property) {
  return FindNearest<TPropertyEditorEntry>(component, [&](const TPropertyEditorEntry& entry) {
    return component.ClassType().FindProperty(entry.PropertyName) == &property && entry.CanEdit(property);
  });
}

}  // namespace

void detail::Register(TComponentEditorEntry entry) { Add(entry); }

void detail::Register(TPropertyEditorEntry entry) { Add(std::move(entry)); }

bool TStringProperty::CanEdit(const TPropInfo& property) {
  const auto* value = std::get_if<TValueProp>(&property.Access);
  return value && value->Type == TValueProp::Kind::String;
}

std::string TStringProperty::GetValue() const {
  return std::get<TValueProp>(GetPropInfo().Access).Get(GetFirstComponent()).ToString();
}

void TStringProperty::SetValue(std::string_view value) {
  for (TComponent* component : GetSelection()) {
    std::get<TValueProp>(GetPropInfo().Access).Set(*component, value);
    Modified();
  }
}

std::unique_ptr<TComponentEditor> FindComponentEditor(TDesigner& designer, TComponent& component) {
  const auto* entry = FindNearest<TComponentEditorEntry>(component, [](const auto&) { return true; });
  return entry ? entry->Create(designer, component) : nullptr;
}

std::unique_ptr<TPropertyEditor> FindPropertyEditor(TDesigner& designer, const TSelection& selection,
                                                    std::string_view propertyName) {
  if (selection.empty()) return nullptr;
  const TPropInfo* property = selection.front()->ClassType().FindProperty(propertyName);
  const auto* entry = property ? FindEntry(*selection.front(), *property) : nullptr;
  const auto sharesEntry = [&](const TComponent* other) { return FindEntry(*other, *property) == entry; };
  if (!entry || !std::ranges::all_of(selection, sharesEntry)) return nullptr;

  auto editor = entry->Create(designer, selection, *property);
  if (selection.size() > 1 && !editor->GetAttributes().Contains(paMultiSelect)) return nullptr;
  return editor;
}

}  // namespace vcl
