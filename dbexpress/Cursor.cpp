#include "dbexpress/Cursor.h"

#include "dbexpress/HostValues.h"
#include "platform/rtl/Text.h"

namespace kestrune {
namespace {

using namespace dbx;
using Column = const TSQLColumnZEL&;

SQLResult Answer(Flag& answer, bool value) {
  answer = value ? kTrue : kFalse;
  return kSuccess;
}

void CopyOut(void* value, vcl::ByteView bytes) { std::memcpy(value, bytes.data(), bytes.size()); }

vcl::TDateTime MomentOf(Column column) {
  return GetAsaTimeStamp(vcl::Load<esql::Tsqldatetime>(column.FData));
}

/// Hosts know a 64-bit column as a 32-bit one.
Integer IntegerOf(Column column) {
  if (column.FFieldType != vtInt64) return vcl::Load<Integer>(column.FData);
  const auto value = vcl::Load<std::int64_t>(column.FData);
  if (!std::in_range<Integer>(value))
    throw EAsaException(vcl::Format("The value %d of column \"%s\" does not fit a 32-bit integer",
                                    {value, win::FromAnsi(column.FName)}));
  return static_cast<Integer>(value);
}

}  // namespace

SQLResult TSQLCursorZEL::Describe(Word number, auto answer) const noexcept {
  const TSQLColumnZEL* column = FCommand.FindColumn(number);
  if (!column) return kOutOfRange;
  answer(*column);
  return kSuccess;
}

/// The frame of every value getter: `write` runs for a column of that type that is not NULL.
SQLResult TSQLCursorZEL::Get(Word number, FieldType type, Flag& blank, auto write) noexcept {
  const TSQLColumnZEL* column = FCommand.FindColumn(number);
  if (!column) return kOutOfRange;
  if (column->FDbxType != type) return kWrongType;
  return FCommand.GetErrors().Guard([&] {
    // A disconnect takes the row buffers with it, and the command's next statement its result set.
    if (!IsOpen()) throw EAsaException(ZEL_ERR_CURS_NOT_OPENED);
    Answer(blank, column->IsNull());
    if (!blank) write(*column);
  });
}

SQLResult TSQLCursorZEL::getColumnCount(Word& count) noexcept {
  count = FCommand.ColumnCount();
  return kSuccess;
}

SQLResult TSQLCursorZEL::getColumnNameLength(Word number, Word& length) noexcept {
  return Describe(number, [&](Column column) { length = static_cast<Word>(column.FName.size() + 1); });
}

SQLResult TSQLCursorZEL::getColumnName(Word number, char* name) noexcept {
  return Describe(number, [&](Column column) { WriteHostText(name, column.FName); });
}

SQLResult TSQLCursorZEL::getColumnType(Word number, Word& type, Word& subType) noexcept {
  return Describe(number, [&](Column column) {
    type = column.FDbxType;
    subType = column.FDbxSubType;
  });
}

SQLResult TSQLCursorZEL::getColumnLength(Word number, LongWord& length) noexcept {
  return Describe(number, [&](Column column) { length = column.FLength; });
}

SQLResult TSQLCursorZEL::getColumnPrecision(Word number, SmallInt& precision) noexcept {
  return Describe(number, [&](Column column) { precision = column.FPrecision; });
}

SQLResult TSQLCursorZEL::getColumnScale(Word number, SmallInt& scale) noexcept {
  return Describe(number, [&](Column column) { scale = column.FScale; });
}

SQLResult TSQLCursorZEL::isNullable(Word, Flag& answer) noexcept { return Answer(answer, true); }

SQLResult TSQLCursorZEL::isAutoIncrement(Word, Flag& answer) noexcept { return Answer(answer, false); }

SQLResult TSQLCursorZEL::isBlobSizeExact(Word, Flag& answer) noexcept { return Answer(answer, true); }

SQLResult TSQLCursorZEL::isReadOnly(Word number, Flag& answer) noexcept {
  return Describe(number, [&](Column) { Answer(answer, false); });
}

SQLResult TSQLCursorZEL::isSearchable(Word number, Flag& answer) noexcept {
  return Describe(number, [&](Column column) { Answer(answer, column.FDbxType != fldBLOB); });
}

SQLResult TSQLCursorZEL::next() noexcept {
  return FCommand.GetErrors().Guard([this] {
    if (FCommand.ResultSet() != FResultSet) throw EAsaException(ZEL_ERR_CURS_NOT_OPENED);
    if (std::exchange(FFirstRowWaits, false) && FCommand.GetSQL().GetOpened())
      return FCommand.GetSQL().GetEof() ? kEndOfData : kSuccess;
    return FCommand.FetchNext();
  });
}

void TSQLCursorZEL::TextToAnsi(void* text, std::size_t length) {
  FCommand.GetSQL().GetSession()->TranslateChar({static_cast<char*>(text), length}, false);
}

SQLResult TSQLCursorZEL::getString(Word number, void* value, Flag& blank) noexcept {
  return Get(number, fldZSTRING, blank, [&](Column column) {
    CopyOut(value, column.FData);
    TextToAnsi(value, column.FData.size());
  });
}

SQLResult TSQLCursorZEL::getShort(Word number, void* value, Flag& blank) noexcept {
  return Get(number, fldBOOL, blank,
             [&](Column column) { WriteHost<Word>(value, vcl::Load<std::uint8_t>(column.FData)); });
}

SQLResult TSQLCursorZEL::getLong(Word number, void* value, Flag& blank) noexcept {
  return Get(number, fldINT32, blank, [&](Column column) { WriteHost(value, IntegerOf(column)); });
}

SQLResult TSQLCursorZEL::getDouble(Word number, void* value, Flag& blank) noexcept {
  return Get(number, fldFLOAT, blank,
             [&](Column column) { WriteHost(value, vcl::Load<double>(column.FData)); });
}

SQLResult TSQLCursorZEL::getTimeStamp(Word number, void* value, Flag& blank) noexcept {
  return Get(number, fldDATETIME, blank,
             [&](Column column) { WriteHost(value, ToHostTimeStamp(MomentOf(column))); });
}

/// Unlike the other getters, those of a date and a time write 0 for NULL.
SQLResult TSQLCursorZEL::GetDayPart(Word number, FieldType type, void* value, Flag& blank,
                                    Integer (*part)(vcl::TDateTime)) noexcept {
  Integer answer = 0;
  const SQLResult result = Get(number, type, blank, [&](Column column) { answer = part(MomentOf(column)); });
  if (result == kSuccess) WriteHost(value, answer);
  return result;
}

SQLResult TSQLCursorZEL::getTime(Word number, void* value, Flag& blank) noexcept {
  return GetDayPart(number, fldTIME, value, blank, ToHostTime);
}

SQLResult TSQLCursorZEL::getDate(Word number, void* value, Flag& blank) noexcept {
  return GetDayPart(number, fldDATE, value, blank, ToHostDate);
}

/// The value as the row holds it: its length word, then the bytes that it counts.
SQLResult TSQLCursorZEL::getBytes(Word number, void* value, Flag& blank) noexcept {
  return Get(number, fldVARBYTES, blank, [&](Column column) {
    CopyOut(value, column.FData.first(sizeof(Word) + vcl::CountedBytes(column.FData).size()));
  });
}

TVeluneBlobStream& TSQLCursorZEL::LoadBlob(Column column) {
  if (!column.FBlobStream->Load())
    throw EAsaException(FCommand.GetSQL().GetLastError(), FCommand.GetSQL().GetLastErrorCode());
  return *column.FBlobStream;
}

SQLResult TSQLCursorZEL::getBlobSize(Word number, LongWord& length, Flag& blank) noexcept {
  const SQLResult result = Get(number, fldBLOB, blank, [&](Column column) {
    length = static_cast<LongWord>(LoadBlob(column).GetSize());
  });
  return result == kWrongType ? kUnmappedType : result;
}

SQLResult TSQLCursorZEL::getBlob(Word number, void* value, Flag& blank, LongWord length) noexcept {
  return Get(number, fldBLOB, blank, [&](Column column) {
    TVeluneBlobStream& blob = LoadBlob(column);
    blob.SetPosition(0);
    const std::size_t count = blob.Read({static_cast<std::byte*>(value), length});
    if (column.FDbxSubType == fldstMEMO) TextToAnsi(value, count);
  });
}

}  // namespace kestrune
