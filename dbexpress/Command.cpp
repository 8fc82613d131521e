#include "dbexpress/Command.h"

#include <algorithm>

#include "core/Util.h"
#include "dbexpress/Connection.h"
#include "dbexpress/Cursor.h"
#include "dbexpress/HostValues.h"
#include "dbexpress/MetaDataCursor.h"
#include "platform/rtl/Text.h"

namespace kestrune {
namespace {

using namespace dbx;

/// Columns of the metadata on a procedure's parameters.
constexpr Word kParamNameColumn = 5;
constexpr Word kParamTypeColumn = 7;

std::string_view TrimStatement(std::string_view sql) {
  sql = vcl::TrimRight(sql);
  return sql.substr(0, sql.find_last_not_of(';') + 1);
}

}  // namespace

TSQLCommandZEL::TSQLCommandZEL(TSQLConnectionZEL& connection) : FConnection(connection) {
  FSQL.SetSession(&connection.GetSession());
  FSQL.SetValuePerPlaceholder(true);
}

SQLResult TSQLCommandZEL::getErrorMessageLen(SmallInt& length) noexcept {
  return FConnection.AnnounceErrors(FErrors, length);
}

void TSQLCommandZEL::CheckResult(bool ok) const {
  if (!ok && FSQL.GetLastErrorCode() < 0) throw EAsaException(FSQL.GetLastError(), FSQL.GetLastErrorCode());
}

SQLResult TSQLCommandZEL::SetOption(Integer option, LongInt value) noexcept {
  switch (option) {
    case eCommBlobSize: FBlobSize = static_cast<Integer>(value); return kSuccess;
    case eCommStoredProc: FStoredProc = static_cast<std::uint8_t>(value) != 0; return kSuccess;
    case eCommPackageName: return kSuccess;
    default: return kNotSupported;
  }
}

SQLResult TSQLCommandZEL::GetOption(Integer option, void* value, SmallInt, SmallInt&) noexcept {
  if (option != eCommBlobSize) return kNotSupported;
  WriteHost(value, FBlobSize);
  return kSuccess;
}

TSQLParamZEL* TSQLCommandZEL::FindParam(Word number) {
  return number >= 1 && number <= FParams.size() ? &FParams[number - 1] : nullptr;
}

SQLResult TSQLCommandZEL::setParameter(Word number, Word, ParamType direction, Word logicalType, Word subType,
                                       Integer, Integer, LongWord length, const void* buffer,
                                       Integer isNull) noexcept {
  if (direction == ParamType::Unknown) return kSuccess;
  TSQLParamZEL* param = FindParam(number);
  if (!param) return kOutOfRange;
  return FErrors.Guard([&] {
    param->FLogicalType = logicalType;
    SQLResult result = kSuccess;
    if (isNull) {
      param->FValue = vcl::Null;
    } else {
      try {
        if (!param->CopyFromBuffer(buffer, length, subType)) result = kUnmappedType;
      } catch (const vcl::EConvertError&) {
        // The buffer of an output need not hold a value yet.
        if (direction != ParamType::Output && direction != ParamType::Result) throw;
      }
    }
    // A value that the parameter did not take leaves it as it was.
    if (result == kSuccess) param->FGiven = true;
    return result;
  });
}

SQLResult TSQLCommandZEL::getParameter(Word number, Word, void* value, LongWord length,
                                       Integer& isNull) noexcept {
  TSQLParamZEL* param = FindParam(number);
  if (!param) return kOutOfRange;
  return FErrors.Guard([&] {
    param->FValue = GetOutput(*param);
    isNull = param->FValue.IsNull();
    if (!isNull) param->CopyToBuffer({static_cast<std::byte*>(value), length});
  });
}

/// Only the catalogue names parameters. Many variables may be called "?", so that name finds none.
vcl::Variant TSQLCommandZEL::GetOutput(const TSQLParamZEL& param) {
  if (param.FName == "?") throw EAsaException(vcl::Format(ZEL_ERR_PARAM_NOT_FOUND, {param.FName}));
  return FSQL.GetOutVar(param.FName);
}

/// A command that goes closes its cursor first, so that the connection hears of a commit that then fails.
TSQLCommandZEL::~TSQLCommandZEL() {
  try {
    if (!FSQL.Close()) FConnection.KeepReleaseFailure(FSQL.GetLastError());
  } catch (const std::exception& error) {
    FConnection.KeepReleaseFailure(error.what());
  }
}

SQLResult TSQLCommandZEL::prepare(const char* sql, Word paramCount) noexcept {
  return FErrors.Guard([&] {
    // A failure below must not leave the last statement to be run with this one's parameters.
    ForgetColumns();
    const bool closed = FSQL.Close();
    FSQL.Unprepare();
    FParams.assign(paramCount, {});
    FHasOutput = false;
    const bool storedProc = std::exchange(FStoredProc, false);
    // What the cursor changed is lost when the commit that followed its close failed.
    CheckResult(closed);
    std::string text = ReadHostText(sql);
    if (storedProc)
      if (const SQLResult result = BuildCall(sql, text)) return result;
    FConnection.Trace(text);
    FConnection.Trace("ZEL - Prepare");
    PrepareStatement(text);
    return kSuccess;
  });
}

/// The procedure's name as the call must write it, whether the host gave it with quotes or without.
std::string TSQLCommandZEL::CallName(std::string_view procedure) {
  const std::optional<TZelQualifiedName> name = ZelSplitQualifiedName(procedure);
  if (!name) throw EAsaException(vcl::Format(ZEL_ERR_NAME_NOT_CLOSED, {procedure}));
  TAsaSession& session = FConnection.GetSession();
  const std::string bare = session.QuoteIdentifier(name->Name);
  return name->Owner.empty() ? bare : session.QuoteIdentifier(name->Owner) + '.' + bare;
}

/// Turns `text`, the procedure's name, into its call, and names the parameters after the catalogue.
SQLResult TSQLCommandZEL::BuildCall(const char* procedure, std::string& text) {
  Ref<ISQLMetaData> metaData;
  Ref<ISQLCursor> rows;
  if (const SQLResult result = FConnection.getSQLMetaData(metaData.Out())) return result;
  if (const SQLResult result = metaData->getProcedureParams(procedure, "", rows.Out())) {
    FErrors.CopyErrorText(*metaData);
    return result;
  }

  std::string list;
  bool hasResult = false;
  SQLResult result = kSuccess;
  for (Word number = 1; (result = rows->next()) == kSuccess; ++number) {
    const std::string name = ReadText(*rows, kParamNameColumn);
    ParamType type = ParamType::Unknown;
    Flag blank = kFalse;
    rows->getLong(kParamTypeColumn, &type, blank);
    if (TSQLParamZEL* param = FindParam(number)) {
      if (!name.empty()) param->FName = name;
      param->FOutputOnly = type == ParamType::Output || type == ParamType::Result;
    }

    hasResult |= type == ParamType::Result;
    FHasOutput |= type == ParamType::Output || type == ParamType::InputOutput;
    if (type != ParamType::Unknown && type != ParamType::Result) ZelConcateField(list, ",", "?");
  }
  if (result != kEndOfData) {
    FErrors.CopyErrorText(*rows);
    return result;
  }
  text = vcl::Format(hasResult ? "? = call %s(%s)" : "call %s(%s)", {CallName(text), list});
  return kSuccess;
}

void TSQLCommandZEL::PrepareStatement(std::string_view text) {
  ForgetColumns();
  CheckResult(FSQL.Prepare(TrimStatement(text)));
}

bool TSQLCommandZEL::ReturnsCursor() const {
  return FSQL.GetFieldCount() > 0 || (FSQL.GetResumable() && !FHasOutput);
}

/// Refuses a placeholder that the host never set, which would otherwise be sent as NULL without a word.
vcl::TVarArray TSQLCommandZEL::BuildParamValues() const {
  vcl::TVarArray values;
  values.reserve(FParams.size());
  for (const TSQLParamZEL& param : FParams) {
    if (!param.FGiven && !param.FOutputOnly)
      throw EAsaException(vcl::Format("Parameter %d of %d has no value: set each one, if need be to NULL",
                                      {values.size() + 1, FParams.size()}));
    values.push_back(param.FValue);
  }
  return values;
}

SQLResult TSQLCommandZEL::execute(ISQLCursor*& cursor) noexcept {
  cursor = nullptr;
  return FErrors.Guard([&] {
    const vcl::Variant values = BuildParamValues();
    if (ReturnsCursor()) return Open(std::span(&values, 1), cursor);
    FConnection.Trace("ZEL - Execute");
    CheckResult(FSQL.ExecutePrepared(std::span(&values, 1)));
    return kSuccess;
  });
}

SQLResult TSQLCommandZEL::executeImmediate(const char* sql, ISQLCursor*& cursor) noexcept {
  cursor = nullptr;
  return FErrors.Guard([&] {
    const std::string text = ReadHostText(sql);
    FConnection.Trace(text);
    PrepareStatement(text);
    if (ReturnsCursor()) return Open({}, cursor);
    FConnection.Trace("ZEL - ExecuteImmediate");
    CheckResult(FSQL.ExecuteImmediate(text));
    return kSuccess;
  });
}

SQLResult TSQLCommandZEL::Open(vcl::TOpenArray values, ISQLCursor*& cursor) {
  FConnection.Trace("ZEL - Open");
  ForgetColumns();
  CheckResult(FSQL.OpenPrepared(values, false));
  const SQLResult result = DescribeColumns();
  TSQLCursorZEL::HandOut(cursor, *this, TSQLCursorZEL::Start::BeforeFirstRow);
  return result;
}

SQLResult TSQLCommandZEL::getNextCursor(ISQLCursor*& cursor) noexcept {
  cursor = nullptr;
  return FErrors.Guard([&] {
    FConnection.Trace("ZEL - Resume");
    ForgetColumns();
    CheckResult(FSQL.Resume());
    if (!FSQL.GetStillInProc() || FSQL.GetFieldCount() == 0) return kNoData;
    FConnection.Trace("ZEL - Open");
    const SQLResult result = DescribeColumns();
    TSQLCursorZEL::HandOut(cursor, *this, TSQLCursorZEL::Start::OnFirstRow);
    return result;
  });
}

void TSQLCommandZEL::ForgetColumns() {
  FColumns.clear();
  ++FResultSet;
}

SQLResult TSQLCommandZEL::DescribeColumns() {
  for (const TVeluneFieldDef& def : FSQL.GetFieldDefs()) FColumns.emplace_back(FSQL, def);
  const bool mapped = std::ranges::find(FColumns, fldUNKNOWN, &TSQLColumnZEL::FDbxType) == FColumns.end();
  return mapped ? kSuccess : kUnmappedType;
}

SQLResult TSQLCommandZEL::FetchNext() {
  if (FSQL.Next()) return kSuccess;
  // A lost connection closes the cursor, which is then at its end too.
  if (FSQL.GetEof() && FSQL.GetLastErrorCode() >= 0) return kEndOfData;
  throw EAsaException(FSQL.GetLastError(), FSQL.GetLastErrorCode());
}

SQLResult TSQLCommandZEL::getRowsAffected(LongWord& rows) noexcept {
  rows = std::max(FSQL.GetRowsProcessed(), 0);
  return kSuccess;
}

}  // namespace kestrune
