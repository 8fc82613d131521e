#pragma once

#include "dbexpress/Command.h"

namespace kestrune {

/// A view of the result set that a command has open. It copies no rows, and shares the command's messages.
class TSQLCursorZEL final : public TInterfacedObject<TSQLCursorZEL, dbx::ISQLCursor> {
 public:
  /// Where the statement stands: going to a procedure's next result set also fetches its first row.
  enum class Start { BeforeFirstRow, OnFirstRow };

  TSQLCursorZEL(TSQLCommandZEL& command, Start start)
      : FCommand(command), FResultSet(command.ResultSet()), FFirstRowWaits(start == Start::OnFirstRow) {}

  using Flag = dbx::Flag;
  using SQLResult = dbx::SQLResult;
  using Word = dbx::Word;

  SQLResult SetOption(dbx::Integer, dbx::LongInt) noexcept override { return dbx::kNotSupported; }
  SQLResult GetOption(dbx::Integer, void*, dbx::SmallInt, dbx::SmallInt&) noexcept override {
    return dbx::kNotSupported;
  }
  SQLResult getErrorMessage(char* text) noexcept override { return FCommand.getErrorMessage(text); }
  SQLResult getErrorMessageLen(dbx::SmallInt& length) noexcept override {
    return FCommand.getErrorMessageLen(length);
  }
  SQLResult getColumnCount(Word& count) noexcept override;
  SQLResult getColumnNameLength(Word number, Word& length) noexcept override;
  SQLResult getColumnName(Word number, char* name) noexcept override;
  SQLResult getColumnType(Word number, Word& type, Word& subType) noexcept override;
  SQLResult getColumnLength(Word number, dbx::LongWord& length) noexcept override;
  SQLResult getColumnPrecision(Word number, dbx::SmallInt& precision) noexcept override;
  SQLResult getColumnScale(Word number, dbx::SmallInt& scale) noexcept override;
  SQLResult isNullable(Word number, Flag& answer) noexcept override;
  SQLResult isAutoIncrement(Word number, Flag& answer) noexcept override;
  SQLResult isReadOnly(Word number, Flag& answer) noexcept override;
  SQLResult isSearchable(Word number, Flag& answer) noexcept override;
  SQLResult isBlobSizeExact(Word number, Flag& answer) noexcept override;
  SQLResult next() noexcept override;
  SQLResult getString(Word number, void* value, Flag& blank) noexcept override;
  SQLResult getShort(Word number, void* value, Flag& blank) noexcept override;
  SQLResult getLong(Word number, void* value, Flag& blank) noexcept override;
  SQLResult getDouble(Word number, void* value, Flag& blank) noexcept override;
  SQLResult getBcd(Word, void*, Flag&) noexcept override { return dbx::kNotSupported; }
  SQLResult getTimeStamp(Word number, void* value, Flag& blank) noexcept override;
  SQLResult getTime(Word number, void* value, Flag& blank) noexcept override;
  SQLResult getDate(Word number, void* value, Flag& blank) noexcept override;
  SQLResult getBytes(Word number, void* value, Flag& blank) noexcept override;
  SQLResult getBlobSize(Word number, dbx::LongWord& length, Flag& blank) noexcept override;
  SQLResult getBlob(Word number, void* value, Flag& blank, dbx::LongWord length) noexcept override;

 private:
  SQLResult Describe(Word number, auto answer) const noexcept;
  SQLResult Get(Word number, dbx::FieldType type, Flag& blank, auto write) noexcept;
  SQLResult GetDayPart(Word number, dbx::FieldType type, void* value, Flag& blank,
                       dbx::Integer (*part)(vcl::TDateTime)) noexcept;
  TVeluneBlobStream& LoadBlob(const TSQLColumnZEL& column);
  void TextToAnsi(void* text, std::size_t length);

  /// Whether the command's result set is still the one that this cursor was handed out for.
  bool IsOpen() { return FCommand.ResultSet() == FResultSet && FCommand.GetSQL().GetOpened(); }

  TSQLCommandZEL& FCommand;
  std::uint64_t FResultSet;
  bool FFirstRowWaits;
};

}  // namespace kestrune
