/// Walking the cursor for a key, and knowing when no later row can match.

#include <algorithm>

#include "dataset/Dataset.h"
#include "platform/windows/Collation.h"

namespace kestrune {
namespace {

bool IsInteger(const TVeluneFieldDef& column) {
  return column.GetDataType() == vtInteger || column.GetDataType() == vtInt64;
}

bool IsNegative(vcl::ByteView integer) { return vcl::Load<std::int8_t>(integer.last(1)) < 0; }

/// Numbers, dates and times, which every server sorts alike.
bool HasNaturalOrder(const TVeluneFieldDef& column) {
  switch (column.GetDataType()) {
    case vtFloat:
    case vtCurrency:
    case vtDate:
    case vtTime:
    case vtDateTime:
    case vtBoolean: return true;
    default: return IsInteger(column);
  }
}

}  // namespace

bool TVeluneDataset::LocateRecordForKey(const TFieldList& keyFields, TVeluneKey& key,
                                        const TVeluneSearch& search) {
  std::vector<TVeluneKeyColumn> columns;
  for (const vcl::TField* field : keyFields) {
    if (field->GetFieldNo() < 1) return false;
    columns.push_back(KeyColumnOf(*field, key, search.PartialKey));
  }
  if (columns.empty() || (!key.IsExact && !search.Nearest)) return false;

  const auto isFound = [&] {
    if (!MatchesKey(columns, search)) return false;
    return !search.MoveCursor || !IsFiltering() || AcceptCursorRow(RecordOf(TempBuffer()));
  };
  const auto scan = [&] {
    if (!search.FromCurrent) CallCursor(&TVeluneSQL::MoveToFirst);
    const bool useIndex = !search.CheckIndex || MapsToIndex(keyFields, search.Wild);
    if (useIndex && !search.Nearest && CanStopEarly(columns[0]))
      return ScanAlongIndex(columns[0], !search.FromCurrent, isFound);
    while (Fetch(&TVeluneSQL::Next))
      if (isFound()) return true;
    return false;
  };
  const bool isCurrent = search.TryCurrentFirst && Fetch(&TVeluneSQL::Curr) && isFound();
  if (!isCurrent && !scan()) return false;

  if (search.MoveCursor)
    MoveTo(FVeluneSQL->GetRowPos());
  else
    CopyCursorRow(key);
  return true;
}

bool TVeluneDataset::MapsToIndex(const TFieldList& keyFields, bool wild) const {
  if (!FIndexedLocate || std::ssize(keyFields) > FIndexFields.GetCount()) return false;
  int position = 0;
  return std::ranges::all_of(keyFields, [&](const vcl::TField* field) {
    const bool isText = field->GetDataType() == vcl::ftString || field->GetDataType() == vcl::ftWideString;
    return win::SameText(field->GetFieldName(), FIndexFields.GetItem(position++).Name) && !(wild && isText);
  });
}

/// An updatable cursor has no order to rely on: it keeps a row that another user changed in its old place.
bool TVeluneDataset::CanStopEarly(const TVeluneKeyColumn& key) const {
  return !GetCanModify() && !key.Value.empty() && (HasNaturalOrder(key.Column) || IsText(key.Column));
}

/// Whether the rows come in this layer's own order of the index's first column. The SQL text can vouch for
/// that, except where two columns have the name, and for texts: nothing tells by which collation a server
/// sorts them.
bool TVeluneDataset::IsKnownSorted(const TVeluneKeyColumn& key) const {
  return FSeenSorted.contains(key.Length) || (HasNaturalOrder(key.Column) && FIndexFields.GetLeadsOrder() &&
                                              !FVeluneSQL->FindField(key.Column.GetName() + "_1"));
}

/// Fetches until `isFound`. Rows known to be sorted end at the first one beyond `key`; others are watched,
/// and known to be sorted once a walk over all of them has shown it.
bool TVeluneDataset::ScanAlongIndex(const TVeluneKeyColumn& key, bool fromFirst,
                                    const std::function<bool()>& isFound) {
  const int before = FIndexFields.GetItem(0).Descending ? 1 : -1;
  const auto comesBefore = [&](vcl::ByteView a, vcl::ByteView b) {
    // Texts that differ only in case may come in any order.
    return CompareValues(key.Column, a, b, key.Length, {.CaseInsensitive = true, .Nearest = true}) == before;
  };
  const auto isBeyondKey = [&](vcl::ByteView value) {
    // The largest values of an unsigned column read as negative, and so out of order.
    if (IsInteger(key.Column) && IsNegative(key.Value) != IsNegative(value)) return false;
    return comesBefore(key.Value, value);
  };

  const bool isSorted = IsKnownSorted(key);
  bool looksSorted = !isSorted && fromFirst;
  vcl::TBytes previous;
  while (Fetch(&TVeluneSQL::Next)) {
    if (isFound()) return true;
    const vcl::ByteView value = CursorValue(key.Column);
    if (value.empty()) continue;
    if (isSorted && isBeyondKey(value)) return false;
    if (!looksSorted) continue;
    looksSorted = previous.empty() || !comesBefore(value, previous);
    previous.assign(value.begin(), value.end());
  }
  if (looksSorted && FVeluneSQL->GetEof()) FSeenSorted.insert(key.Length);
  return false;
}

}  // namespace kestrune
