#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "asa/ZelAsa.h"
#include "dbexpress/Items.h"
#include "dbexpress/Object.h"

namespace kestrune {

class TSQLConnectionZEL;

/// A host's statement or procedure call. A cursor reads the result set that was open when it was handed out,
/// and is closed by whatever closes that.
class TSQLCommandZEL final : public TInterfacedObject<TSQLCommandZEL, dbx::ISQLCommand> {
 public:
  explicit TSQLCommandZEL(TSQLConnectionZEL& connection);
  ~TSQLCommandZEL();

  dbx::SQLResult SetOption(dbx::Integer option, dbx::LongInt value) noexcept override;
  dbx::SQLResult GetOption(dbx::Integer option, void* value, dbx::SmallInt, dbx::SmallInt&) noexcept override;
  dbx::SQLResult setParameter(dbx::Word number, dbx::Word, dbx::ParamType direction, dbx::Word logicalType,
                              dbx::Word subType, dbx::Integer, dbx::Integer, dbx::LongWord length,
                              const void* buffer, dbx::Integer isNull) noexcept override;
  dbx::SQLResult getParameter(dbx::Word number, dbx::Word, void* value, dbx::LongWord length,
                              dbx::Integer& isNull) noexcept override;
  dbx::SQLResult prepare(const char* sql, dbx::Word paramCount) noexcept override;
  dbx::SQLResult execute(dbx::ISQLCursor*& cursor) noexcept override;
  dbx::SQLResult executeImmediate(const char* sql, dbx::ISQLCursor*& cursor) noexcept override;
  dbx::SQLResult getNextCursor(dbx::ISQLCursor*& cursor) noexcept override;
  dbx::SQLResult getRowsAffected(dbx::LongWord& rows) noexcept override;
  /// The statement stays prepared and open until the next one, or the command's end. Whatever closes the
  /// cursor reports a commit that then fails: `prepare` and `executeImmediate` answer 256 with its message,
  /// and after the command's release, so does the connection's `disconnect`.
  dbx::SQLResult close() noexcept override { return dbx::kSuccess; }
  dbx::SQLResult getErrorMessage(char* text) noexcept override { return FErrors.Take(text); }
  dbx::SQLResult getErrorMessageLen(dbx::SmallInt& length) noexcept override;

  // For the cursors.

  dbx::Word ColumnCount() const { return static_cast<dbx::Word>(FColumns.size()); }
  /// None for 0 or beyond the count.
  const TSQLColumnZEL* FindColumn(dbx::Word number) const {
    return number >= 1 && number <= FColumns.size() ? &FColumns[number - 1] : nullptr;
  }
  dbx::SQLResult FetchNext();
  /// Counts the result sets that the command has had, so that a cursor knows whether its own is still open.
  std::uint64_t ResultSet() const { return FResultSet; }
  /// Raises the statement's error when a call failed with one; a warning passes.
  void CheckResult(bool ok) const;
  TAsaSQL& GetSQL() { return FSQL; }
  TErrorList& GetErrors() { return FErrors; }

 private:
  TSQLParamZEL* FindParam(dbx::Word number);
  dbx::SQLResult BuildCall(const char* procedure, std::string& text);
  std::string CallName(std::string_view procedure);
  void PrepareStatement(std::string_view text);
  vcl::TVarArray BuildParamValues() const;
  vcl::Variant GetOutput(const TSQLParamZEL& param);
  bool ReturnsCursor() const;
  dbx::SQLResult Open(vcl::TOpenArray values, dbx::ISQLCursor*& cursor);
  void ForgetColumns();
  dbx::SQLResult DescribeColumns();

  TSQLConnectionZEL& FConnection;
  TAsaSQL FSQL;
  std::vector<TSQLColumnZEL> FColumns;
  std::uint64_t FResultSet = 0;
  std::vector<TSQLParamZEL> FParams;
  dbx::Integer FBlobSize = 0;
  bool FStoredProc = false;  ///< The next text prepared is a procedure's name.
  bool FHasOutput = false;
  TErrorList FErrors;
};

}  // namespace kestrune
