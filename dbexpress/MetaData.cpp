#include "dbexpress/MetaData.h"

#include "asa/Errors.h"
#include "core/Util.h"
#include "dbexpress/HostValues.h"
#include "dbexpress/MetaDataCursor.h"

namespace kestrune {
namespace {

using namespace dbx;

constexpr std::size_t kLongestStatement = 1023;

}  // namespace

SQLResult TSQLMetaDataZEL::SetOption(Integer option, LongInt) noexcept {
  switch (option) {
    case eMetaCatalogName:
    case eMetaSchemaName:
    case eMetaDatabaseName:
    case eMetaPackageName: return kSuccess;
    default: return kNotSupported;
  }
}

SQLResult TSQLMetaDataZEL::GetOption(Integer option, void* value, SmallInt maxLength,
                                     SmallInt& length) noexcept {
  const auto writeByte = [&](std::uint8_t byte) {
    WriteHost(value, byte);
    length = 1;
  };
  switch (option) {
    case eMetaCatalogName:
    case eMetaSchemaName:
    case eMetaDatabaseName:
    case eMetaDatabaseVersion: length = WriteHostText(value, ""); break;
    case eMetaTransactionIsoLevel: FConnection.GetOption(eConnTxnIsoLevel, value, maxLength, length); break;
    case eMetaSupportsTransaction:
    case eMetaProcSupportsCursor:
    case eMetaOption14: writeByte(1); break;
    case eMetaSupportsTransactions: writeByte(0); break;
    case eMetaObjectQuoteChar:
      if (maxLength == 1) writeByte(0);
      break;
    default: return kNotSupported;
  }
  return kSuccess;
}

SQLResult TSQLMetaDataZEL::getObjectList(Integer, ISQLCursor*& cursor) noexcept {
  cursor = nullptr;
  return kNotSupported;
}

SQLResult TSQLMetaDataZEL::getTables(const char* table, LongWord tableType, ISQLCursor*& cursor) noexcept {
  const LongWord mask = tableType ? tableType : kTables;
  return FErrors.Guard([&] {
    return OpenMetaDataCursor(kTablesLayout,
                              {mask & kTables ? "BASE" : "", mask & kViews ? "VIEW" : "",
                               mask & kSystemTables ? "" : "and creator=1"},
                              table, cursor);
  });
}

SQLResult TSQLMetaDataZEL::getProcedures(const char* procedure, LongWord, ISQLCursor*& cursor) noexcept {
  return FErrors.Guard([&] { return OpenMetaDataCursor(kProceduresLayout, {}, procedure, cursor); });
}

SQLResult TSQLMetaDataZEL::getColumns(const char* table, const char* column, LongWord,
                                      ISQLCursor*& cursor) noexcept {
  return OpenForObject(kColumnsLayout, table, column, cursor);
}

/// The parameters of the one procedure that a call of that name runs, since owners may share a name.
SQLResult TSQLMetaDataZEL::getProcedureParams(const char* procedure, const char* param,
                                              ISQLCursor*& cursor) noexcept {
  cursor = nullptr;
  return FErrors.Guard([&] {
    const std::string text = ReadHostText(procedure);
    std::optional<TZelQualifiedName> name = ZelSplitQualifiedName(text);
    if (!name) throw EAsaException(vcl::Format(ZEL_ERR_NAME_NOT_CLOSED, {text}));
    if (name->Owner.empty())
      if (const SQLResult result = FindProcedureOwner(name->Name, name->Owner)) return result;
    const std::string owner = name->Owner.empty() ? "" : " and user_name=" + vcl::QuotedStr(name->Owner);
    return OpenMetaDataCursor(kProcedureParamsLayout, {ZelReplaceChar("'", "''", name->Name), owner}, param,
                              cursor);
  });
}

/// As the server chooses for a name without owner: the user's own, or else the one made first. `owner` stays
/// empty when there is none.
SQLResult TSQLMetaDataZEL::FindProcedureOwner(std::string_view procedure, std::string& owner) {
  const win::AnsiString sql = win::ToAnsi(vcl::Format(
      "select user_name from sys.sysprocedure pr, sys.sysuserperms where creator=user_id and proc_name='%s' "
      "order by (if user_name=current user then 0 else 1 endif), pr.proc_id",
      {ZelReplaceChar("'", "''", procedure)}));
  Ref<ISQLCommand> command;
  Ref<ISQLCursor> rows;
  if (const SQLResult result = FConnection.getSQLCommand(command.Out())) return result;
  SQLResult result = command->prepare(sql.c_str(), 0);
  if (result == kSuccess) result = command->execute(rows.Out());
  if (result != kSuccess) {
    FErrors.CopyErrorText(*command);
    return result;
  }
  result = rows->next();
  if (result == kSuccess) owner = ReadText(*rows, 1);
  if (result == kEndOfData) return kSuccess;
  if (result != kSuccess) FErrors.CopyErrorText(*rows);
  return result;
}

SQLResult TSQLMetaDataZEL::getIndices(const char* table, LongWord, ISQLCursor*& cursor) noexcept {
  return OpenForObject(kIndicesLayout, table, nullptr, cursor);
}

/// For a query that has the name of a table or procedure, without its owner, inside a literal.
SQLResult TSQLMetaDataZEL::OpenForObject(const TMetaDataLayout& layout, const char* name, const char* filter,
                                         ISQLCursor*& cursor) noexcept {
  return FErrors.Guard([&] {
    const std::string qualified = ReadHostText(name);
    const std::string bare = qualified.substr(qualified.find('.') + 1);
    return OpenMetaDataCursor(layout, {ZelReplaceChar("'", "''", bare)}, filter, cursor);
  });
}

SQLResult TSQLMetaDataZEL::OpenMetaDataCursor(const TMetaDataLayout& layout,
                                              std::initializer_list<vcl::TFormatArg> arguments,
                                              const char* filter, ISQLCursor*& cursor) {
  cursor = nullptr;
  const win::AnsiString sql = win::ToAnsi(vcl::Format(layout.Query, arguments));
  if (sql.size() > kLongestStatement) throw EAsaException("The name is too long for a metadata request");

  Ref<ISQLCommand> command;
  Ref<ISQLCursor> rows;
  if (const SQLResult result = FConnection.getSQLCommand(command.Out())) return result;
  SQLResult result = command->prepare(sql.c_str(), 0);
  if (result == kSuccess) result = command->execute(rows.Out());
  if (result == kSuccess)
    TSQLMetaDataCursorZEL::HandOut(cursor, std::move(command), std::move(rows), layout, ReadHostText(filter));
  else
    FErrors.CopyErrorText(*command);
  return result;
}

}  // namespace kestrune
