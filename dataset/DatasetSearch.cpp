/// The searches that a dataset offers, and the keys that they make.

#include <cmath>
#include <limits>
#include <optional>

#include "dataset/Dataset.h"
#include "platform/db/ScalarFields.h"
#include "platform/db/StringFields.h"
#include "platform/rtl/Scope.h"

namespace kestrune {
namespace {

TVeluneSearch SearchOf(vcl::TLocateOptions options, bool fromCurrent) {
  return {.CaseInsensitive = options.Contains(vcl::loCaseInsensitive),
          .PartialKey = options.Contains(vcl::loPartialKey),
          .FromCurrent = fromCurrent};
}

/// The number that `value` holds or writes, if any.
std::optional<double> NumberOf(const vcl::Variant& value) {
  if (value.IsString()) return vcl::TryStrToFloat(value.ToString());
  if (value.IsOrdinal() || value.GetIf<float>() || value.GetIf<double>() || value.GetIf<vcl::Currency>())
    return value.ToDouble();
  return {};
}

/// Whether a value for an integer field has no fraction that the field would round away.
bool IsWholeNumber(const vcl::Variant& value) {
  if (value.IsNull() || value.IsEmpty() || value.IsOrdinal()) return true;
  if (value.IsString() && vcl::TryStrToInt64(value.ToString())) return true;
  const double number = value.ToDouble();
  return number == std::trunc(number);
}

/// Whether a Boolean field, which takes any number but 0 as True, has the truth that `value` states: a number
/// other than 0 and 1 states none.
bool IsTruthValue(const vcl::Variant& value) {
  if (value.IsNull() || value.IsEmpty() || value.GetIf<bool>()) return true;
  if (const std::optional<double> number = NumberOf(value)) return *number == 0 || *number == 1;
  return true;
}

/// Whether a date, time or timestamp field shows `value` to the millisecond that it keeps: a date drops a
/// time of day, a time the day, and each of them what is finer than a millisecond. The margin is for the
/// digits that a date-time value lacks far from its epoch.
bool HoldsMoment(const vcl::TField& field, const vcl::Variant& value) {
  constexpr double kMargin = 0.1;
  if (value.IsNull() || value.IsEmpty()) return true;
  return std::abs(field.GetAsDateTime().Days - value.ToDateTime().Days) * vcl::MSecsPerDay < kMargin;
}

/// Whether `field`, which was just given `value`, has all of it.
bool HoldsWhole(const vcl::TField& field, const vcl::Variant& value) {
  if (dynamic_cast<const vcl::TOrdinalField*>(&field)) return IsWholeNumber(value);
  if (dynamic_cast<const vcl::TDateTimeField*>(&field)) return HoldsMoment(field, value);
  if (dynamic_cast<const vcl::TBooleanField*>(&field)) return IsTruthValue(value);
  if (const auto* bytes = value.GetIf<vcl::TBytes>()) return std::ssize(*bytes) <= field.GetSize();
  return !value.IsString() || !dynamic_cast<const vcl::TStringField*>(&field) ||
         vcl::TrimRight(field.GetAsString()) == vcl::TrimRight(value.ToString());
}

/// Gives an integer field `value`. No row holds a number beyond the field's range, and the nearest row to it
/// is the nearest to the range's end, which the field takes instead; NaN leaves it null. False for such a
/// number.
bool SetInRange(vcl::TField& field, const vcl::Variant& value) {
  const std::optional<double> number = NumberOf(value);
  try {
    field.SetValue(value);
    return true;
  } catch (const vcl::EDatabaseError&) {
    if (!number || !dynamic_cast<const vcl::TOrdinalField*>(&field)) throw;
  }
  const bool isNarrow = field.GetDataType() == vcl::ftInteger;
  if (std::isnan(*number))
    field.Clear();
  else if (*number > 0)
    field.SetAsLargeInt(isNarrow ? std::numeric_limits<std::int32_t>::max()
                                 : std::numeric_limits<std::int64_t>::max());
  else
    field.SetAsLargeInt(isNarrow ? std::numeric_limits<std::int32_t>::min()
                                 : std::numeric_limits<std::int64_t>::min());
  return false;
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
  if (std::optional<TVeluneKey> found = LocateRecord(keyFields, keyValues, {})) {
    InTempState(vcl::dsCalcFields, [&] {
      CalculateFields(*found);
      values = GetFieldValues(resultFields);
    });
  }
  ParkIfLast();
  return values;
}

std::optional<TVeluneKey> TVeluneDataset::LocateRecord(std::string_view keyFields,
                                                       const vcl::Variant& keyValues, TVeluneSearch search) {
  const TFieldList fields = GetFieldList(keyFields);
  const auto* array = keyValues.GetIf<vcl::TVarArray>();
  const std::span<const vcl::Variant> values = array ? std::span(*array) : std::span(&keyValues, 1);
  if (values.size() < fields.size())
    vcl::DatabaseErrorFmt(vcl::SFieldValueError, {fields[values.size()]->GetDisplayName()});

  TVeluneKey key = MakeKey(fields, values);
  search.CheckIndex = true;
  search.TryCurrentFirst = !search.FromCurrent;
  CursorPosChanged();
  return LocateRecordForKey(fields, key, search) ? std::optional(std::move(key)) : std::nullopt;
}

/// Fields without a value stay null.
TVeluneKey TVeluneDataset::MakeKey(const TFieldList& fields, vcl::TOpenArray values) {
  // A key is compared in the record, where a blob has no value.
  for (std::size_t i = 0; i < std::min(fields.size(), values.size()); ++i)
    if (fields[i]->IsBlob()) vcl::DatabaseErrorFmt(SZelBlobSearchKey, {fields[i]->GetDisplayName()});
  TVeluneKey key(EmptyRecord());
  InTempState(vcl::dsFilter, [&] {
    const vcl::ScopedValue target(FFilterBuffer, &key);
    for (std::size_t i = 0; i < std::min(fields.size(), values.size()); ++i) {
      if (!SetInRange(*fields[i], values[i]) || !HoldsWhole(*fields[i], values[i])) key.IsExact = false;
    }
  });
  return key;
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
  return GotoKey();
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
