#pragma once

#include <string>

#include "dbexpress/Items.h"
#include "dbexpress/MetaDataLayouts.h"
#include "dbexpress/Object.h"

namespace kestrune {

/// A text column of a cursor's current row; empty when it is NULL or can't be read.
std::string ReadText(dbx::ISQLCursor& cursor, dbx::Word column);

/// Shows a catalogue query's rows in a layout, numbered and filtered by name. It keeps the query alive, so it
/// may outlive its metadata object, but not the connection.
class TSQLMetaDataCursorZEL final : public TInterfacedObject<TSQLMetaDataCursorZEL, dbx::ISQLCursor> {
 public:
  TSQLMetaDataCursorZEL(dbx::Ref<dbx::ISQLCommand> command, dbx::Ref<dbx::ISQLCursor> cursor,
                        const TMetaDataLayout& layout, std::string filterName)
      : FCommand(std::move(command)),
        FCursor(std::move(cursor)),
        FLayout(layout),
        FFilterName(std::move(filterName)) {}

  using Flag = dbx::Flag;
  using SQLResult = dbx::SQLResult;
  using Word = dbx::Word;

  SQLResult SetOption(dbx::Integer, dbx::LongInt) noexcept override { return dbx::kNotSupported; }
  SQLResult GetOption(dbx::Integer, void*, dbx::SmallInt, dbx::SmallInt&) noexcept override {
    return dbx::kNotSupported;
  }
  SQLResult getErrorMessage(char* text) noexcept override { return FErrors.Take(text); }
  SQLResult getErrorMessageLen(dbx::SmallInt& length) noexcept override { return FErrors.GetLength(length); }
  SQLResult getColumnCount(Word& count) noexcept override;
  SQLResult getColumnNameLength(Word number, Word& length) noexcept override;
  SQLResult getColumnName(Word number, char* name) noexcept override;
  SQLResult getColumnType(Word number, Word& type, Word& subType) noexcept override;
  SQLResult getColumnLength(Word number, dbx::LongWord& length) noexcept override;
  SQLResult getColumnPrecision(Word number, dbx::SmallInt& precision) noexcept override;
  SQLResult getColumnScale(Word, dbx::SmallInt& scale) noexcept override;
  SQLResult isNullable(Word number, Flag& answer) noexcept override {
    return Answer(number, answer, dbx::kFalse);
  }
  SQLResult isAutoIncrement(Word number, Flag& answer) noexcept override {
    return Answer(number, answer, dbx::kFalse);
  }
  SQLResult isReadOnly(Word number, Flag& answer) noexcept override {
    return Answer(number, answer, dbx::kTrue);
  }
  SQLResult isSearchable(Word number, Flag& answer) noexcept override {
    return Answer(number, answer, dbx::kFalse);
  }
  SQLResult isBlobSizeExact(Word, Flag&) noexcept override { return dbx::kNotSupported; }
  SQLResult next() noexcept override;
  SQLResult getString(Word number, void* value, Flag& blank) noexcept override;
  SQLResult getShort(Word number, void* value, Flag& blank) noexcept override;
  SQLResult getLong(Word number, void* value, Flag& blank) noexcept override;
  SQLResult getDouble(Word number, void*, Flag&) noexcept override { return Refuse(number); }
  SQLResult getBcd(Word number, void*, Flag&) noexcept override { return Refuse(number); }
  SQLResult getTimeStamp(Word number, void*, Flag&) noexcept override { return Refuse(number); }
  SQLResult getTime(Word number, void*, Flag&) noexcept override { return Refuse(number); }
  SQLResult getDate(Word number, void*, Flag&) noexcept override { return Refuse(number); }
  SQLResult getBytes(Word number, void*, Flag&) noexcept override { return Refuse(number); }
  SQLResult getBlobSize(Word number, dbx::LongWord&, Flag&) noexcept override { return Refuse(number); }
  SQLResult getBlob(Word number, void*, Flag&, dbx::LongWord) noexcept override { return Refuse(number); }

 private:
  SQLResult WithColumn(Word number, auto body) noexcept;
  SQLResult Answer(Word number, Flag& answer, Flag value) noexcept;
  SQLResult Refuse(Word number) noexcept;
  SQLResult Relay(SQLResult result);
  SQLResult ReadDomainType(Word number, dbx::FieldType& type, Flag& blank);
  SQLResult ReadHostField(THostField& field, Flag& blank);

  dbx::Ref<dbx::ISQLCommand> FCommand;
  dbx::Ref<dbx::ISQLCursor> FCursor;  ///< After its command, so that it is released first.
  const TMetaDataLayout& FLayout;
  std::string FFilterName;
  dbx::Integer FRecNo = 0;
  TErrorList FErrors;
};

}  // namespace kestrune
