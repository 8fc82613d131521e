/*
 * Moves texts and bytes between callers and field buffers of a fixed size. Most setters convert
 * the value, cut it and fill the rest with zeros through Padded; TVarBytesField instead puts a
 * 16-bit length in front. Text getters stop at the first zero, while TBytesField returns the whole
 * buffer. The number and date getters of TStringField parse its text through a variant, and
 * TWideStringField inherits them.
 */
#include "platform/db/StringFields.h"

#include <algorithm>
#include <limits>

#include "platform/db/DataSet.h"
#include "platform/windows/Unicode.h"

namespace vcl {
namespace {

/// A field buffer of `size` bytes that begins with at most `limit` bytes of `value`; the rest is zero.
TBytes Padded(ByteView value, std::size_t limit, std::size_t size) {
  // The buffer starts out zeroed. The limit must not exceed the size, as it alone bounds the copy
  // of a long value.
  TBytes buffer(size);
  std::copy_n(value.begin(), std::min(value.size(), limit), buffer.begin());
  return buffer;
}

std::u16string_view FirstCharacters(std::u16string_view text, int count) {
  const auto isHighSurrogate = [](char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; };
  std::size_t end = 0;
  // A pair takes two units and is not split: for a letter, a pair and a letter, a count of 2 moves
  // the end to 1, then 3. A lone high surrogate at the end can push it one past the text, which
  // substr tolerates.
  for (; count > 0 && end < text.size(); --count) end += isHighSurrogate(text[end]) ? 2 : 1;
  return text.substr(0, end);
}

}  // namespace

std::string TStringField::GetAsString() const {
  const ByteSpan data = ReadData();
  const ByteSpan text = data.first(UpToZero(data).size());
  if (FTransliterate) GetDataSet()->Translate(CharsOf(text), false);
  return win::FromAnsi(AnsiOf(text));
}

void TStringField::SetAsString(std::string_view value) {
  win::AnsiString text = AnsiValue(value);
  // Translated before the cut, so that Size applies to the bytes that are stored.
  if (FTransliterate) RequireDataSet().Translate(text, true);
  SetData(Padded(BytesOf(text), GetSize(), GetDataSize()));
}

std::int64_t TStringField::GetAsLargeInt() const {
  const Variant value = GetValue();
  return value.IsNull() ? 0 : Converted([&] { return value.ToInt64(); });
}

double TStringField::GetAsFloat() const {
  const Variant value = GetValue();
  return value.IsNull() ? 0 : Converted([&] { return value.ToDouble(); });
}

// The match must be at position 0, so an empty text or one with a leading blank is false.
bool TStringField::GetAsBoolean() const { return GetAsString().find_first_of("TtYy") == 0; }

TDateTime TStringField::GetAsDateTime() const {
  const Variant value = GetValue();
  return value.IsNull() ? TDateTime{} : Converted([&] { return value.ToDateTime(); });
}

void TStringField::SetVarValue(const Variant& value) {
  SetAsString(Converted([&] { return value.ToString(); }));
}

std::string TWideStringField::GetAsString() const {
  const ByteView data = ReadData();
  // Counts bytes, two per unit: "ab" ends at 4.
  std::size_t end = 0;
  while (end < data.size() && Load<char16_t>(data.subspan(end)) != 0) end += sizeof(char16_t);
  return win::FromUtf16(data.first(end));
}

void TWideStringField::SetAsString(std::string_view value) {
  const std::u16string text = win::ToUtf16(value);
  SetData(Padded(BytesOf(FirstCharacters(text, GetSize())), GetDataSize(), GetDataSize()));
}

std::string TBytesField::GetAsString() const { return win::FromAnsi(AnsiOf(GetAsBytes())); }

void TBytesField::SetAsString(std::string_view value) { SetAsBytes(BytesOf(AnsiValue(value))); }

TBytes TBytesField::GetAsBytes() const {
  const ByteView data = ReadData();
  return {data.begin(), data.end()};
}

void TBytesField::SetAsBytes(ByteView value) { SetData(Padded(value, GetDataSize(), GetDataSize())); }

std::string TBytesField::GetDisplayText() const {
  return IsNull() ? "" : Format("(%s)", {FieldTypeName(GetDataType())});
}

void TBytesField::SetVarValue(const Variant& value) {
  // Bytes are taken as they are, since a trip through text and ANSI could change them.
  if (const auto* bytes = value.GetIf<TBytes>())
    SetAsBytes(*bytes);
  else
    SetAsString(Converted([&] { return value.ToString(); }));
}

TBytes TVarBytesField::GetAsBytes() const {
  const ByteView data = ReadData();
  if (data.empty()) return {};
  const ByteView value = CountedBytes(data);
  return {value.begin(), value.end()};
}

void TVarBytesField::SetAsBytes(ByteView value) {
  using TLength = std::uint16_t;
  // The length has 16 bits; without this cap, 65536 bytes would be recorded as 0.
  const std::size_t room = std::min<std::size_t>(GetSize(), std::numeric_limits<TLength>::max());
  const ByteView kept = value.first(std::min(value.size(), room));
  TBytes buffer(GetDataSize());
  Store(buffer, static_cast<TLength>(kept.size()));
  CopyBytes(kept, ByteSpan(buffer).subspan(sizeof(TLength)));
  SetData(buffer);
}

}  // namespace vcl
