/// Walking the cursor for a key, and comparing a key with a row.

#include <algorithm>
#include <array>

#include "dataset/Dataset.h"
#include "platform/windows/Collation.h"

namespace kestrune {
namespace {

template <class T>
int CompareAs(vcl::ByteView key, vcl::ByteView row) {
  const T a = vcl::Load<T>(key);
  const T b = vcl::Load<T>(row);
  return (a > b) - (a < b);
}

bool IsNegative(vcl::ByteView number) { return vcl::Load<std::int8_t>(number.last(1)) < 0; }

bool StartsCharacter(char byte) { return (byte & 0xC0) != 0x80; }

/// The start of `text` that has as many characters as `model`.
std::string_view AsLongAs(std::string_view text, std::string_view model) {
  auto characters = std::ranges::count_if(model, StartsCharacter);
  const auto end =
      std::ranges::find_if(text, [&](char byte) { return StartsCharacter(byte) && characters-- == 0; });
  return {text.begin(), end};
}

/// Only a search for the nearest row needs an order, which is dear; the others get 1 for any difference.
int CompareStringValue(std::string_view key, std::string_view row, const TVeluneSearch& search) {
  if (search.Wild && search.CaseInsensitive)
    return win::UpperCase(row).find(win::UpperCase(key)) == std::string::npos;
  if (search.Wild) return row.find(key) == std::string_view::npos;
  if (search.PartialKey) row = AsLongAs(row, key);
  if (search.Nearest)
    return win::CompareString(key, row, search.CaseInsensitive ? win::Case::Ignore : win::Case::Sensitive);
  return search.CaseInsensitive ? !win::SameText(key, row) : key != row;
}

}  // namespace

/// Leaves the cursor wherever the scan ended.
bool TVeluneDataset::LocateRecordForKey(const TFieldList& keyFields, TVeluneRecord& key,
                                        const TVeluneSearch& search) {
  std::vector<TVeluneFieldDef> columns;
  for (const vcl::TField* field : keyFields) {
    if (field->GetFieldNo() < 1) return false;
    columns.push_back(FColumns[field->GetFieldNo() - 1]);
  }
  if (columns.empty()) return false;

  const bool useIndex = !search.CheckIndex || MapsToIndex(keyFields, search.Wild);
  const bool stopsEarly = useIndex && !search.Nearest && CanStopEarly(columns[0]);
  const auto isFound = [&] {
    if (!MatchesKey(columns, key, search)) return false;
    return !search.MoveCursor || !IsFiltering() || AcceptCursorRow(RecordOf(TempBuffer()));
  };

  if (!search.TryCurrentFirst || !Fetch(&TVeluneSQL::Curr) || !isFound()) {
    if (!search.FromCurrent) CallCursor(&TVeluneSQL::MoveToFirst);
    do {
      if (!Fetch(&TVeluneSQL::Next) || (stopsEarly && IsBeyondKey(columns[0], key))) return false;
    } while (!isFound());
  }

  if (search.MoveCursor)
    MoveTo(FVeluneSQL->GetRowPos());
  else
    CopyCursorRow(key);
  return true;
}

/// Whether the key's fields are the leading columns of the index.
bool TVeluneDataset::MapsToIndex(const TFieldList& keyFields, bool wild) const {
  if (!FIndexedLocate || std::ssize(keyFields) > FIndexFields.GetCount()) return false;
  int position = 0;
  return std::ranges::all_of(keyFields, [&](const vcl::TField* field) {
    const bool isText = field->GetDataType() == vcl::ftString || field->GetDataType() == vcl::ftWideString;
    return win::SameText(field->GetFieldName(), FIndexFields.GetItem(position++).Name) && !(wild && isText);
  });
}

/// Whether the rows are certain to come in this layer's own order of the index's first column. A server may
/// sort anything but numbers by rules of its own, an updatable cursor keeps a changed row in its old place,
/// and a name that two columns have may mean either.
bool TVeluneDataset::CanStopEarly(const TVeluneFieldDef& column) const {
  const TVeluneFieldTypes type = column.GetDataType();
  const bool isNumber = type == vtInteger || type == vtInt64 || type == vtFloat || type == vtCurrency;
  return isNumber && FIndexFields.GetLeadsOrder() && !GetCanModify() &&
         !FVeluneSQL->FindField(column.GetName() + "_1");
}

bool TVeluneDataset::IsBeyondKey(const TVeluneFieldDef& column, const TVeluneRecord& key) const {
  if (FVeluneSQL->GetNullIndicator(key.Nulls, column.GetFieldNo()) ||
      FVeluneSQL->GetNullIndicator(FVeluneSQL->GetCurrNullsBuffer(), column.GetFieldNo()))
    return false;
  const vcl::ByteView keyValue = column.In(vcl::ByteView(key.Row));
  const vcl::ByteView rowValue = column.In(FVeluneSQL->GetCurrBuffer());
  // The largest values of an unsigned column read as negative, and so out of order.
  if (IsNegative(keyValue) != IsNegative(rowValue)) return false;
  return CompareValues(column, keyValue, rowValue, {}) == (FIndexFields.GetItem(0).Descending ? 1 : -1);
}

/// Compares the cursor's row with the key.
bool TVeluneDataset::MatchesKey(std::span<const TVeluneFieldDef> columns, const TVeluneRecord& key,
                                const TVeluneSearch& search) const {
  for (int i = 0; i < std::ssize(columns); ++i) {
    const TVeluneFieldDef& column = columns[i];
    const bool keyIsNull = FVeluneSQL->GetNullIndicator(key.Nulls, column.GetFieldNo());
    const bool rowIsNull =
        FVeluneSQL->GetNullIndicator(FVeluneSQL->GetCurrNullsBuffer(), column.GetFieldNo());
    if (keyIsNull && rowIsNull) continue;
    // For the nearest row, a column that the key leaves out is no reason to go on.
    if (keyIsNull || rowIsNull) return search.Nearest && keyIsNull;

    const int order = CompareValues(column, column.In(vcl::ByteView(key.Row)),
                                    column.In(FVeluneSQL->GetCurrBuffer()), search);
    if (order != 0) return search.Nearest && FIndexFields.GetItem(i).Descending == (order > 0);
  }
  return true;
}

/// -1, 0 or 1 as the key sorts before, with or after the row's value. Bytes have no order: they give 0 or 1.
int TVeluneDataset::CompareValues(const TVeluneFieldDef& column, vcl::ByteView key, vcl::ByteView row,
                                  const TVeluneSearch& search) const {
  const auto ansiText = [this](vcl::ByteView bytes) {
    win::AnsiString text(vcl::AnsiOf(vcl::UpToZero(bytes)));
    GetSession()->TranslateChar(text, false);
    return win::FromAnsi(text);
  };
  const auto asField = [&](vcl::ByteView bytes) {
    std::array<std::byte, sizeof(double)> field{};
    RecBufToField(column, bytes, field);
    return field;
  };

  switch (column.GetDataType()) {
    case vtString: return CompareStringValue(ansiText(key), ansiText(row), search);
    case vtWideString:
      return CompareStringValue(vcl::Utf8Of(vcl::UpToZero(key)), vcl::Utf8Of(vcl::UpToZero(row)), search);
    case vtInteger: return CompareAs<std::int32_t>(key, row);
    case vtInt64: return CompareAs<std::int64_t>(key, row);
    case vtBoolean: return CompareAs<std::uint8_t>(key, row);
    case vtFloat:
    case vtCurrency: return CompareAs<double>(key, row);
    case vtDate:
    case vtTime: return CompareAs<std::int32_t>(asField(key), asField(row));
    case vtDateTime: return CompareAs<double>(asField(key), asField(row));
    case vtBinary:
      return !std::ranges::equal(key.subspan(sizeof(std::uint16_t)), row.subspan(sizeof(std::uint16_t)));
    case vtMemo:
    case vtBlob: return !std::ranges::equal(key, row);
    default: return 0;
  }
}

}  // namespace kestrune
