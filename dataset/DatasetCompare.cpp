/// Comparing a key with the cursor's row, and one value of a column with another.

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

bool StartsCharacter(char byte) { return (byte & 0xC0) != 0x80; }

std::string_view FirstCharacters(std::string_view text, int count) {
  const auto end =
      std::ranges::find_if(text, [&](char byte) { return StartsCharacter(byte) && count-- == 0; });
  return {text.begin(), end};
}

/// An order is dear and only a search for the nearest row needs one; the others may get 1 for any difference.
int CompareStringValue(std::string_view key, std::string_view row, int length, const TVeluneSearch& search) {
  if (search.Wild && search.CaseInsensitive)
    return win::UpperCase(row).find(win::UpperCase(key)) == std::string::npos;
  if (search.Wild) return row.find(key) == std::string_view::npos;
  if (length != kWholeText) {
    key = FirstCharacters(key, length);
    row = FirstCharacters(row, length);
  }
  if (!search.Nearest && (search.CaseInsensitive ? !win::SameText(key, row) : key != row)) return 1;
  return win::CompareString(key, row, search.CaseInsensitive ? win::Case::Ignore : win::Case::Sensitive);
}

/// Whether `bytes` with zeros after them are `filled`.
bool IsFilledUpTo(vcl::ByteView bytes, vcl::ByteView filled) {
  return bytes.size() <= filled.size() && std::ranges::equal(bytes, filled.first(bytes.size())) &&
         std::ranges::all_of(filled.subspan(bytes.size()), [](std::byte b) { return b == std::byte{}; });
}

}  // namespace

/// The value of a text column in UTF-8.
std::string TVeluneDataset::TextOf(const TVeluneFieldDef& column, vcl::ByteView value) const {
  if (column.GetDataType() == vtWideString) return std::string(vcl::Utf8Of(vcl::UpToZero(value)));
  win::AnsiString text(vcl::AnsiOf(vcl::UpToZero(value)));
  GetSession()->TranslateChar(text, false);
  return win::FromAnsi(text);
}

TVeluneKeyColumn TVeluneDataset::KeyColumnOf(const vcl::TField& field, const TVeluneRecord& key,
                                             bool partialKey) const {
  const TVeluneFieldDef& column = FColumns[field.GetFieldNo() - 1];
  if (FVeluneSQL->GetNullIndicator(key.Nulls, column.GetFieldNo())) return {column};
  const vcl::ByteView value = column.In(vcl::ByteView(key.Row));
  if (IsFixedOnVarying(field, column)) return {.Column = column, .Value = value, .IsFilledBytes = true};
  if (!partialKey || !IsText(column)) return {column, value};
  return {column, value, static_cast<int>(std::ranges::count_if(TextOf(column, value), StartsCharacter))};
}

/// The column's bytes in the cursor's row; none for null.
vcl::ByteView TVeluneDataset::CursorValue(const TVeluneFieldDef& column) const {
  if (FVeluneSQL->GetNullIndicator(FVeluneSQL->GetCurrNullsBuffer(), column.GetFieldNo())) return {};
  return column.In(FVeluneSQL->GetCurrBuffer());
}

bool TVeluneDataset::MatchesKey(std::span<const TVeluneKeyColumn> key, const TVeluneSearch& search) const {
  for (int i = 0; i < std::ssize(key); ++i) {
    const auto& [column, value, length, isFilledBytes] = key[i];
    const vcl::ByteView row = CursorValue(column);
    if (value.empty() && row.empty()) continue;
    // For the nearest row, a column that the key leaves out is no reason to go on.
    if (value.empty() || row.empty()) return search.Nearest && value.empty();

    const int order = isFilledBytes ? !IsFilledUpTo(vcl::CountedBytes(row), vcl::CountedBytes(value))
                                    : CompareValues(column, value, row, length, search);
    if (order != 0) return search.Nearest && FIndexFields.GetItem(i).Descending == (order > 0);
  }
  return true;
}

/// -1, 0 or 1 as the key sorts before, with or after the row's value. Texts take part with their first
/// `length` characters. Bytes have no order: they give 0 or 1.
int TVeluneDataset::CompareValues(const TVeluneFieldDef& column, vcl::ByteView key, vcl::ByteView row,
                                  int length, const TVeluneSearch& search) const {
  const auto asField = [&](vcl::ByteView bytes) {
    std::array<std::byte, sizeof(double)> field{};
    RecBufToField(column, bytes, field);
    return field;
  };

  switch (column.GetDataType()) {
    case vtString:
    case vtWideString: return CompareStringValue(TextOf(column, key), TextOf(column, row), length, search);
    case vtInteger: return CompareAs<std::int32_t>(key, row);
    case vtInt64: return CompareAs<std::int64_t>(key, row);
    case vtBoolean: return CompareAs<std::uint8_t>(key, row);
    case vtFloat:
    case vtCurrency: return CompareAs<double>(key, row);
    case vtDate:
    case vtTime: return CompareAs<std::int32_t>(asField(key), asField(row));
    case vtDateTime: return CompareAs<double>(asField(key), asField(row));
    case vtBinary: return !std::ranges::equal(vcl::CountedBytes(key), vcl::CountedBytes(row));
    case vtMemo:
    case vtBlob: return !std::ranges::equal(key, row);
    default: return 0;
  }
}

}  // namespace kestrune
