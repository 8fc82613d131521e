/// The searches that a dataset offers, and the keys that they make.

#include "dataset/Dataset.h"
#include "platform/db/StringFields.h"
#include "platform/rtl/Scope.h"

namespace kestrune {
namespace {

TVeluneSearch SearchOf(vcl::TLocateOptions options, bool fromCurrent) {
  return {.CaseInsensitive = options.Contains(vcl::loCaseInsensitive),
          .PartialKey = options.Contains(vcl::loPartialKey),
          .FromCurrent = fromCurrent};
}

}  // namespace

bool TVeluneDataset::Locate(std::string_view keyFields, const vcl::Variant& keyValues,
                            vcl::TLocateOptions options) {
  return LocateAndScroll(keyFields, keyValues, SearchOf(options, false));
}

bool TVeluneDataset::LocateNext(std::string_view keyFields, const vcl::Variant& keyValues,
                                vcl::TLocateOptions options) {
  return LocateAndScroll(keyFields, keyValues, SearchOf(options, true));
}

bool TVeluneDataset::LocateWild(std::string_view keyFields, const vcl::Variant& keyValues,
                                bool caseInsensitive) {
  return LocateAndScroll(keyFields, keyValues, {.CaseInsensitive = caseInsensitive, .Wild = true});
}

bool TVeluneDataset::LocateNextWild(std::string_view keyFields, const vcl::Variant& keyValues,
                                    bool caseInsensitive) {
  return LocateAndScroll(keyFields, keyValues,
                         {.CaseInsensitive = caseInsensitive, .Wild = true, .FromCurrent = true});
}

bool TVeluneDataset::LocateAndScroll(std::string_view keyFields, const vcl::Variant& keyValues,
                                     TVeluneSearch search) {
  DoBeforeScroll();
  CheckBrowseMode();
  CursorPosChanged();
  UpdateCursorPos();
  search.MoveCursor = true;
  if (!LocateRecord(keyFields, keyValues, search)) {
    ParkIfLast();
    return false;
  }
  Resync({vcl::rmExact, vcl::rmCenter});
  DoAfterScroll();
  return true;
}

vcl::Variant TVeluneDataset::Lookup(std::string_view keyFields, const vcl::Variant& keyValues,
                                    std::string_view resultFields) {
  CheckActive();
  vcl::Variant values = vcl::Null;
  if (std::optional<TVeluneRecord> found = LocateRecord(keyFields, keyValues, {})) {
    InTempState(vcl::dsCalcFields, [&] {
      CalculateFields(*found);
      values = GetFieldValues(resultFields);
    });
  }
  ParkIfLast();
  return values;
}

/// Answers the key's record when a row matches; without `MoveCursor` it holds that row.
std::optional<TVeluneRecord> TVeluneDataset::LocateRecord(std::string_view keyFields,
                                                          const vcl::Variant& keyValues,
                                                          TVeluneSearch search) {
  const TFieldList fields = GetFieldList(keyFields);
  const auto* array = keyValues.GetIf<vcl::TVarArray>();
  const std::span<const vcl::Variant> values = array ? std::span(*array) : std::span(&keyValues, 1);
  if (values.size() < fields.size())
    vcl::DatabaseErrorFmt(vcl::SFieldValueError, {fields[values.size()]->GetDisplayName()});

  TVeluneRecord key = MakeKey(fields, values);
  if (!HoldsTexts(key, fields, values)) return std::nullopt;
  search.CheckIndex = true;
  search.TryCurrentFirst = !search.FromCurrent;
  CursorPosChanged();
  return LocateRecordForKey(fields, key, search) ? std::optional(std::move(key)) : std::nullopt;
}

/// Fields without a value stay null.
TVeluneRecord TVeluneDataset::MakeKey(const TFieldList& fields, vcl::TOpenArray values) {
  TVeluneRecord key = EmptyRecord();
  InTempState(vcl::dsFilter, [&] {
    const vcl::ScopedValue target(FFilterBuffer, &key);
    for (std::size_t i = 0; i < std::min(fields.size(), values.size()); ++i) fields[i]->SetValue(values[i]);
  });
  return key;
}

/// False when a text was cut or lost a character on its way into `key`. No row has that text, but one may
/// have what is left of it.
bool TVeluneDataset::HoldsTexts(TVeluneRecord& key, const TFieldList& fields, vcl::TOpenArray values) {
  bool holds = true;
  InTempState(vcl::dsFilter, [&] {
    const vcl::ScopedValue target(FFilterBuffer, &key);
    for (std::size_t i = 0; holds && i < std::min(fields.size(), values.size()); ++i)
      if (dynamic_cast<vcl::TStringField*>(fields[i]) && values[i].IsString())
        holds = vcl::TrimRight(fields[i]->GetAsString()) == vcl::TrimRight(values[i].ToString());
  });
  return holds;
}

/// After a search that leaves the record as it was: a dataset that went to its end is likely to go on from
/// there.
void TVeluneDataset::ParkIfLast() {
  if (FIsLast) CallCursor(&TVeluneSQL::MoveToLast);
}

void TVeluneDataset::SetKeyFields(vcl::TOpenArray keyValues) {
  CheckBrowseMode();
  if (FIndexFields.GetCount() == 0) vcl::DatabaseError(SZelNoMissingOrderBy, this);
  FIndexBuffer = MakeKey(FIndexFields.GetFields(), keyValues);
}

bool TVeluneDataset::FindKey(vcl::TOpenArray keyValues) {
  SetKeyFields(keyValues);
  return HoldsTexts(*FIndexBuffer, FIndexFields.GetFields(), keyValues) && GotoKey();
}

void TVeluneDataset::FindNearest(vcl::TOpenArray keyValues) {
  SetKeyFields(keyValues);
  GotoNearest();
}

bool TVeluneDataset::GotoKey() {
  const bool found = GotoIndexKey(false);
  if (found) Resync({vcl::rmExact, vcl::rmCenter});
  return found;
}

void TVeluneDataset::GotoNearest() {
  GotoIndexKey(true);
  Resync({vcl::rmCenter});
}

bool TVeluneDataset::GotoIndexKey(bool nearest) {
  CheckBrowseMode();
  if (!FIndexBuffer) {
    UpdateCursorPos();
    return false;
  }
  CursorPosChanged();
  const bool found =
      LocateRecordForKey(FIndexFields.GetFields(), *FIndexBuffer, {.Nearest = nearest, .MoveCursor = true});
  if (!found) ParkIfLast();
  return found;
}

}  // namespace kestrune
