#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "dbexpress/MetaDataLayouts.h"
#include "dbexpress/Object.h"
#include "platform/rtl/Text.h"

namespace kestrune {

/// Answers a host's questions about the schema, each with a catalogue query on a command of its own.
class TSQLMetaDataZEL final : public TInterfacedObject<TSQLMetaDataZEL, dbx::ISQLMetaData> {
 public:
  explicit TSQLMetaDataZEL(dbx::ISQLConnection& connection) : FConnection(connection) {}

  using ISQLCursor = dbx::ISQLCursor;
  using SQLResult = dbx::SQLResult;

  SQLResult SetOption(dbx::Integer option, dbx::LongInt) noexcept override;
  SQLResult GetOption(dbx::Integer option, void* value, dbx::SmallInt maxLength,
                      dbx::SmallInt& length) noexcept override;
  SQLResult getObjectList(dbx::Integer, ISQLCursor*& cursor) noexcept override;
  SQLResult getTables(const char* table, dbx::LongWord tableType, ISQLCursor*& cursor) noexcept override;
  SQLResult getProcedures(const char* procedure, dbx::LongWord, ISQLCursor*& cursor) noexcept override;
  SQLResult getColumns(const char* table, const char* column, dbx::LongWord,
                       ISQLCursor*& cursor) noexcept override;
  SQLResult getProcedureParams(const char* procedure, const char* param,
                               ISQLCursor*& cursor) noexcept override;
  SQLResult getIndices(const char* table, dbx::LongWord, ISQLCursor*& cursor) noexcept override;
  SQLResult getErrorMessage(char* text) noexcept override { return FErrors.Take(text); }
  SQLResult getErrorMessageLen(dbx::SmallInt& length) noexcept override { return FErrors.GetLength(length); }

 private:
  SQLResult OpenForObject(const TMetaDataLayout& layout, const char* name, const char* filter,
                          ISQLCursor*& cursor) noexcept;
  SQLResult FindProcedureOwner(std::string_view procedure, std::string& owner);
  SQLResult OpenMetaDataCursor(const TMetaDataLayout& layout,
                               std::initializer_list<vcl::TFormatArg> arguments, const char* filter,
                               ISQLCursor*& cursor);

  dbx::ISQLConnection& FConnection;
  TErrorList FErrors;
};

}  // namespace kestrune
