#include "embedded/values/HostValues.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "embedded/Error.h"
#include "embedded/values/Convert.h"
#include "embedded/values/PackedValues.h"
#include "embedded/values/Variables.h"
#include "platform/windows/CodePage.h"
#include "platform/windows/Unicode.h"

namespace embedded {
namespace {

namespace Type = esql::Type;
using esql::Tsqlvar;
using LengthWord = std::uint16_t;

int TypeOf(const Tsqlvar& entry) { return entry.sqltype & esql::kTypeMask; }

[[noreturn]] void ThrowBadEntry(const char* fault) {
  throw Error(Code::BadDescriptor, std::string("A descriptor entry ") + fault);
}

[[noreturn]] void ThrowBadType(const Tsqlvar& entry) {
  throw Error(Code::BadDescriptor, "Values do not travel as type " + std::to_string(TypeOf(entry)));
}

/// The entry's data area, which must have `size` bytes at least.
inline char* DataOf(const Tsqlvar& entry, std::size_t size) {
  if (!entry.sqldata) ThrowBadEntry("has no data");
  if (std::cmp_less(entry.sqllen, size)) ThrowBadEntry("is too short for its type");
  return static_cast<char*>(entry.sqldata);
}

template <class T>
T Load(const Tsqlvar& entry) {
  T value;
  std::memcpy(&value, DataOf(entry, sizeof value), sizeof value);
  return value;
}

template <class T>
void Store(const Tsqlvar& entry, const T& value) {
  std::memcpy(DataOf(entry, sizeof value), &value, sizeof value);
}

std::string_view LoadText(const Tsqlvar& entry) {
  const char* text = DataOf(entry, 0);
  return {text, strnlen(text, entry.sqllen)};
}

template <class T>
void StoreInteger(const Tsqlvar& entry, const Value& value, Domain domain) {
  const std::int64_t number = ToInteger(value);
  const DomainInfo& info = DataType{domain}.Info();
  if (number < info.least || number > info.most) ThrowConversionError(value, info.name);
  Store(entry, static_cast<T>(number));
}

/// Binary data is never taken for text here, so that it arrives as it is.
std::string_view Encoded(const Value& value, const DataType& type, bool unicode, std::string& buffer) {
  if (value.IsNumber()) return ToText(value, buffer);
  return unicode || !value.IsText() || type.Is(Family::Bytes) ? value.data : EncodeAnsi(value.data, buffer);
}

void WriteBytes(const Tsqlvar& entry, std::string_view bytes, const DataType& type, Cutting cutting) {
  if (WritePiece(entry, bytes)) return;
  if (cutting == Cutting::Never || !type.IsLong()) {
    if (TypeOf(entry) != Type::Binary && bytes.find('\0') != std::string_view::npos)
      throw Error(
          Code::Conversion,
          "A text that holds a zero character cannot arrive whole in a text buffer, which ends at it");
    throw Error(Code::Conversion,
                "A value of " + std::to_string(bytes.size()) + " bytes does not fit its buffer");
  }
  if (!entry.sqlind) ThrowBadEntry("has no indicator to tell that its value was cut");
  if (TypeOf(entry) == Type::NString)
    DataOf(entry, 1)[win::TruncateUtf8(bytes, entry.sqllen - 1).size()] = '\0';
}

/// Copies a text and its terminator to `data`, which has room for them, if the text is ASCII without a zero
/// character, which would end it early; else writes nothing.
inline bool CopyAscii(char* data, std::string_view text) {
  if (!win::IsAsciiWithoutZero(text)) return false;
  // One block copy: a range copy from constant characters goes one character at a time in GCC 12.
  data[text.copy(data, text.size())] = '\0';
  return true;
}

/// The commonest values, which need no conversion and are known to fit. False when nothing was written.
bool WriteAsItIs(const Tsqlvar& entry, const Value& value) {
  const int type = TypeOf(entry);
  if (type == Type::Int && value.kind == Value::Kind::Integer && std::in_range<std::int32_t>(value.integer)) {
    Store(entry, static_cast<std::int32_t>(value.integer));
  } else if (type == Type::Double && value.kind == Value::Kind::Real) {
    Store(entry, value.real);
  } else if (type == Type::String && value.IsText() && std::ssize(value.data) < entry.sqllen &&
             entry.sqldata) {
    if (!CopyAscii(static_cast<char*>(entry.sqldata), value.data)) return false;
  } else {
    return false;
  }
  entry.SetIndicator(0);
  return true;
}

/// As `WriteAsItIs`, straight from the value's packed form at `at`, which it moves past the value when it
/// writes it. A result keeps an integer in fewer bytes only when it fits them.
inline bool WritePackedAsItIs(const Tsqlvar& entry, const char*& at) {
  const auto tag = static_cast<std::uint8_t>(*at);
  const char* next = at + 1;
  const int type = TypeOf(entry);
  // By the tag first, which tells most kinds apart at one look.
  switch (tag) {
    case packed::Tag::Int16:
      if (type != Type::Int) return false;
      Store(entry, std::int32_t{packed::Take<std::int16_t>(next)});
      break;
    case packed::Tag::Int32:
      if (type != Type::Int) return false;
      Store(entry, packed::Take<std::int32_t>(next));
      break;
    case packed::Tag::Real:
      if (type != Type::Double) return false;
      Store(entry, packed::Take<double>(next));
      break;
    case packed::Tag::Null:
    case packed::Tag::Int64:
    case packed::Tag::Text:
    case packed::Tag::Bytes:
    case packed::Tag::Jump: return false;
    default: {
      static_assert(packed::Tag::ShortText == packed::Tag::Jump + 1, "Every other tag is a short text");
      const std::size_t length = tag - packed::Tag::ShortText;
      if (type != Type::String || !std::cmp_less(length, entry.sqllen) || !entry.sqldata) return false;
      // A short text is ASCII without a zero character, as the result says by its tag, and so is the same in
      // every code page and ends at its terminator.
      char* const data = static_cast<char*>(entry.sqldata);
      data[std::string_view(next, length).copy(data, length)] = '\0';
      next += length;
    }
  }
  at = next;
  entry.SetIndicator(0);
  return true;
}

void WriteEntry(const Tsqlvar& entry, const Value& value, const DataType& type, Cutting cutting,
                std::string& buffer) {
  if (value.IsNull()) {
    if (!entry.sqlind) ThrowBadEntry("has no indicator for its NULL");
    return entry.SetIndicator(esql::kNullIndicator);
  }
  switch (TypeOf(entry)) {
    case Type::String: return WriteBytes(entry, Encoded(value, type, false, buffer), type, cutting);
    case Type::NString: return WriteBytes(entry, Encoded(value, type, true, buffer), type, cutting);
    case Type::Binary: return WriteBytes(entry, BytesOf(value, type, buffer), type, cutting);
    case Type::Bit: StoreInteger<std::uint8_t>(entry, value, Domain::Bit); break;
    case Type::Int: StoreInteger<std::int32_t>(entry, value, Domain::Int); break;
    case Type::UnsignedInt: StoreInteger<std::uint32_t>(entry, value, Domain::UnsignedInt); break;
    case Type::BigInt: Store(entry, ToInteger(value)); break;
    case Type::Double: Store(entry, ToReal(value)); break;
    case Type::DateTimeRecord: Store(entry, ToMoment(value).ToRecord()); break;
    default: ThrowBadType(entry);
  }
  entry.SetIndicator(0);
}

/// What a column's value failed with, named after the column.
[[noreturn]] void ThrowFor(const Column& column, const Error& error) {
  throw Error(error.GetCode(), column.name + ": " + error.what());
}

/// Writes each column with `write`, and names the column in what that throws.
template <class Write>
void WriteColumns(std::span<const Column> columns, Write write) {
  std::size_t i = 0;
  try {
    for (; i < columns.size(); ++i) write(i);
  } catch (const Error& error) {
    ThrowFor(columns[i], error);
  }
}

}  // namespace

void ThrowTooFewEntries(std::size_t entries, std::size_t count) {
  throw Error(Code::BadDescriptor, "The descriptor has " + std::to_string(entries) + " entries where " +
                                       std::to_string(count) + " are needed");
}

Value ReadEntry(const Tsqlvar& entry, Variables& variables, std::string& buffer) {
  if (entry.GetIndicator() < 0) return {};
  switch (TypeOf(entry)) {
    case Type::String: {
      const std::string_view text = LoadText(entry);
      return Value::OfText(win::IsAscii(text) ? text : DecodeAnsi(text, buffer));
    }
    case Type::NString: {
      const std::string_view text = LoadText(entry);
      if (!win::IsValidUtf8(text)) throw Error(Code::Conversion, "A Unicode text is not valid UTF-8");
      return Value::OfText(text);
    }
    case Type::Binary: {
      const auto length = Load<LengthWord>(entry);
      return Value::OfBytes({DataOf(entry, sizeof length + length) + sizeof length, length});
    }
    case Type::Bit: return Value::OfInteger(Load<std::uint8_t>(entry) != 0);
    case Type::Int: return Value::OfInteger(Load<std::int32_t>(entry));
    case Type::UnsignedInt: return Value::OfInteger(Load<std::uint32_t>(entry));
    case Type::BigInt: return Value::OfInteger(Load<std::int64_t>(entry));
    case Type::Double: {
      const Value value = Value::OfReal(Load<double>(entry));
      if (std::isnan(value.real)) ThrowConversionError(value, "a number");  // SQLite would make it NULL.
      return value;
    }
    case Type::DateTimeRecord: {
      const std::optional<Moment> moment = Moment::FromRecord(Load<esql::Tsqldatetime>(entry));
      if (!moment) throw Error(Code::Conversion, "A date or time is not valid");
      moment->Format(moment->date ? Domain::Timestamp : Domain::Time, buffer);
      return Value::OfText(buffer);
    }
    case Type::Variable: return variables.Get(DecodeAnsi(DataOf(entry, 0), buffer)).value.Get();
    default: ThrowBadType(entry);
  }
}

void WriteRow(std::span<const Tsqlvar> entries, std::span<const Value> row, std::span<const Column> columns,
              Cutting cutting) {
  std::string buffer;
  WriteColumns(columns, [&](std::size_t i) {
    if (!WriteAsItIs(entries[i], row[i])) WriteEntry(entries[i], row[i], columns[i].type, cutting, buffer);
  });
}

const char* WritePackedRow(std::span<const Tsqlvar> entries, const char* row, std::size_t width,
                           std::span<const Column> columns, Cutting cutting, std::string& buffer) {
  const std::size_t count = columns.size();
  std::size_t i = 0;
  try {
    // Most values go as they are, in a loop of their own that needs nothing of their columns. From the first
    // that does not on, each is converted as it needs.
    while (i < count && WritePackedAsItIs(entries[i], row)) ++i;
    for (; i < count; ++i)
      if (!WritePackedAsItIs(entries[i], row))
        WriteEntry(entries[i], packed::Unpack(row), columns[i].type, cutting, buffer);
  } catch (const Error& error) {
    ThrowFor(columns[i], error);
  }
  for (i = count; i < width; ++i) packed::Unpack(row);
  return row;
}

std::string_view BytesOf(const Value& value, const DataType& type, std::string& buffer) {
  return Encoded(value, type, type.Is(Family::UnicodeText), buffer);
}

bool WritePiece(const Tsqlvar& entry, std::string_view bytes) {
  const bool binary = TypeOf(entry) == Type::Binary;
  if (!binary && TypeOf(entry) != Type::String && TypeOf(entry) != Type::NString) ThrowBadType(entry);
  const std::size_t overhead = binary ? sizeof(LengthWord) : 1;
  char* const data = DataOf(entry, overhead);
  const std::size_t length = bytes.copy(binary ? data + overhead : data, entry.sqllen - overhead);
  if (binary)
    Store(entry, static_cast<LengthWord>(length));
  else
    data[length] = '\0';
  // A text ends at its first zero character, so one that holds a zero character arrives only in part.
  const bool whole = length == bytes.size() && (binary || !std::memchr(data, '\0', length));
  entry.SetIndicator(whole ? 0 : std::min<std::size_t>(bytes.size(), esql::kMaxEntryLength));
  return whole;
}

void Describe(esql::Tsqlda* descriptor, std::span<const Column> columns) {
  if (!descriptor) throw Error(Code::BadDescriptor, "There is no descriptor to describe into");
  if (columns.size() > esql::kMaxEntries)
    throw Error(Code::BadDescriptor, "No descriptor has that many entries");
  descriptor->sqld = static_cast<std::int16_t>(columns.size());
  auto column = columns.begin();
  for (Tsqlvar& entry : descriptor->UsedEntries()) {
    entry.sqltype = column->type.Info().code | (column->nullable ? esql::kNullable : 0);
    entry.sqllen = column->type.DescribedLength();
    entry.sqlname = {};
    entry.sqlname.length = win::ToAnsi(column->name).copy(entry.sqlname.data, sizeof entry.sqlname.data);
    ++column;
  }
}

}  // namespace embedded
