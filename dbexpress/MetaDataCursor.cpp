#include "dbexpress/MetaDataCursor.h"

#include <algorithm>

#include "dbexpress/HostValues.h"
#include "dbexpress/Items.h"

namespace kestrune {
namespace {

using namespace dbx;
using Column = const TMetaDataColumn&;
using Source = TMetaDataColumn::Source;

constexpr win::AnsiView kNullText = "<NULL>";

Integer PartOf(const THostField& field, Source part) {
  switch (part) {
    case Source::ColumnType: return field.Type;
    case Source::ColumnSubType: return field.SubType;
    case Source::ColumnLength: return static_cast<Integer>(field.Length);
    default: return field.Precision;
  }
}

}  // namespace

std::string ReadText(ISQLCursor& cursor, Word column) {
  LongWord length = 0;
  cursor.getColumnLength(column, length);
  win::AnsiString text(length, '\0');
  Flag blank = kFalse;
  cursor.getString(column, text.data(), blank);
  return ReadHostText(text.c_str());
}

SQLResult TSQLMetaDataCursorZEL::WithColumn(Word number, auto body) noexcept {
  if (number == 0 || number > FLayout.Columns.size()) return kOutOfRange;
  return FErrors.Guard([&] { return body(FLayout.Columns[number - 1]); });
}

/// Passes a result of the query's cursor on, with its message.
SQLResult TSQLMetaDataCursorZEL::Relay(SQLResult result) {
  if (result == kDriverError) FErrors.CopyErrorText(*FCommand);
  return result;
}

SQLResult TSQLMetaDataCursorZEL::Answer(Word number, Flag& answer, Flag value) noexcept {
  return WithColumn(number, [&](Column) { answer = value; });
}

SQLResult TSQLMetaDataCursorZEL::Refuse(Word number) noexcept {
  return WithColumn(number, [](Column) { return kNotSupported; });
}

SQLResult TSQLMetaDataCursorZEL::getColumnCount(Word& count) noexcept {
  count = static_cast<Word>(FLayout.Columns.size());
  return kSuccess;
}

SQLResult TSQLMetaDataCursorZEL::getColumnNameLength(Word number, Word& length) noexcept {
  return WithColumn(number, [&](Column column) { length = static_cast<Word>(column.Name.size()); });
}

SQLResult TSQLMetaDataCursorZEL::getColumnName(Word number, char* name) noexcept {
  return WithColumn(number, [&](Column column) { WriteHostText(name, column.Name); });
}

SQLResult TSQLMetaDataCursorZEL::getColumnType(Word number, Word& type, Word& subType) noexcept {
  return WithColumn(number, [&](Column column) {
    type = column.Type;
    subType = fldstNONE;
  });
}

SQLResult TSQLMetaDataCursorZEL::getColumnLength(Word number, LongWord& length) noexcept {
  return WithColumn(number, [&](Column column) {
    length = column.Length;
    const SQLResult result = length ? kSuccess : FCursor->getColumnLength(number, length);
    // The host sizes its buffer by this, and the query's own column is a bare NULL.
    if (column.From == Source::NullText) length = std::max<LongWord>(length, kNullText.size() + 1);
    return result;
  });
}

SQLResult TSQLMetaDataCursorZEL::getColumnPrecision(Word number, SmallInt& precision) noexcept {
  return WithColumn(number, [&](Column column) {
    precision = 0;
    return column.Length ? kSuccess : FCursor->getColumnPrecision(number, precision);
  });
}

SQLResult TSQLMetaDataCursorZEL::getColumnScale(Word, SmallInt& scale) noexcept {
  scale = 0;
  return kSuccess;
}

SQLResult TSQLMetaDataCursorZEL::next() noexcept {
  return FErrors.Guard([this] {
    SQLResult result = FCursor->next();
    while (result == kSuccess && !FFilterName.empty() &&
           ReadText(*FCursor, FLayout.FilterColumn) != FFilterName)
      result = FCursor->next();
    if (result == kSuccess || result == kEndOfData) ++FRecNo;
    return Relay(result);
  });
}

SQLResult TSQLMetaDataCursorZEL::getString(Word number, void* value, Flag& blank) noexcept {
  return WithColumn(number, [&](Column column) {
    if (column.From == Source::Query) return Relay(FCursor->getString(number, value, blank));
    if (column.From != Source::NullText) return kNotSupported;
    WriteHostText(value, kNullText);
    blank = kFalse;
    return kSuccess;
  });
}

SQLResult TSQLMetaDataCursorZEL::getShort(Word number, void* value, Flag& blank) noexcept {
  return WithColumn(number, [&](Column column) {
    return column.From == Source::Query ? Relay(FCursor->getShort(number, value, blank)) : kNotSupported;
  });
}

SQLResult TSQLMetaDataCursorZEL::ReadDomainType(Word number, FieldType& type, Flag& blank) {
  Integer domain = 0;
  const SQLResult result = Relay(FCursor->getLong(number, &domain, blank));
  type = TypeOfDomain(domain);
  return result;
}

/// The row's column as the cursor of a query on it shows it.
SQLResult TSQLMetaDataCursorZEL::ReadHostField(THostField& field, Flag& blank) {
  Integer numbers[3] = {};
  for (Integer* number = numbers; const Word at : {kDomainColumn, kWidthColumn, kScaleColumn})
    if (const SQLResult result = Relay(FCursor->getLong(at, number++, blank))) return result;
  field = HostFieldOf(ColumnOfDomain(numbers[0], numbers[1], numbers[2]));
  blank = kFalse;
  return kSuccess;
}

SQLResult TSQLMetaDataCursorZEL::getLong(Word number, void* value, Flag& blank) noexcept {
  return WithColumn(number, [&](Column column) {
    FieldType type = fldUNKNOWN;
    switch (column.From) {
      case Source::ColumnType:
      case Source::ColumnSubType:
      case Source::ColumnLength:
      case Source::ColumnPrecision: {
        THostField field;
        if (const SQLResult result = ReadHostField(field, blank)) return result;
        WriteHost(value, PartOf(field, column.From));
        return kSuccess;
      }
      case Source::Query: return Relay(FCursor->getLong(number, value, blank));
      case Source::WidthOfDomain:
        if (const SQLResult result = ReadDomainType(kDomainColumn, type, blank)) return result;
        if (type == fldZSTRING || type == fldBYTES) return Relay(FCursor->getLong(number, value, blank));
        WriteHost<Integer>(value, 0);
        return kSuccess;
      case Source::TypeOfDomain:
        if (const SQLResult result = ReadDomainType(number, type, blank)) return result;
        WriteHost<Integer>(value, type);
        return kSuccess;
      case Source::RecNo:
        WriteHost(value, FRecNo);
        blank = kFalse;
        return kSuccess;
      default: return kNotSupported;
    }
  });
}

}  // namespace kestrune
