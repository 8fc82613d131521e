#include "embedded/storage/Sqlite.h"

#include <limits>
#include <utility>

#include "platform/windows/LargeBuffers.h"

namespace embedded {
namespace {

/// SQLite has one result for everything that is wrong with a statement; only its message tells more.
std::int32_t StatementCode(std::string_view message) {
  if (message.starts_with("no such ")) return Code::NotFound;
  if (message.ends_with(" already exists")) return Code::AlreadyExists;
  if (message == "integer overflow") return Code::Conversion;
  return Code::Syntax;
}

std::int32_t ConstraintCode(int extendedResult) {
  switch (extendedResult) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_ROWID:
    case SQLITE_CONSTRAINT_UNIQUE: return Code::NotUnique;
    case SQLITE_CONSTRAINT_NOTNULL: return Code::NotNull;
    case SQLITE_CONSTRAINT_FOREIGNKEY: return Code::ForeignKey;
    case SQLITE_CONSTRAINT_DATATYPE: return Code::Conversion;
    default: return Code::Constraint;
  }
}

/// SQLite copies a long value into a fresh block whenever it reads or writes one. Its allocator can be
/// wrapped only before its first use in the process, so a host that came first keeps its own as it is.
bool PreferHugePagesInSqlite() {
  static sqlite3_mem_methods own;
  if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &own) != SQLITE_OK) return false;
  sqlite3_mem_methods wrapped = own;
  wrapped.xMalloc = [](int size) {
    if (std::cmp_less(size, win::kHugePage)) return own.xMalloc(size);
    void* block = own.xMalloc(size);
    win::PreferHugePages(block, size);
    return block;
  };
  return sqlite3_config(SQLITE_CONFIG_MALLOC, &wrapped) == SQLITE_OK;
}

}  // namespace

Error SqliteError(sqlite3* database, int result) {
  constexpr int kPrimaryResult = 0xFF;
  const char* message =
      sqlite3_extended_errcode(database) == result ? sqlite3_errmsg(database) : sqlite3_errstr(result);
  switch (result & kPrimaryResult) {
    case SQLITE_ERROR: return {StatementCode(message), message};
    case SQLITE_CONSTRAINT: return {ConstraintCode(result), message};
    case SQLITE_MISMATCH: return {Code::Conversion, message};
    case SQLITE_TOOBIG: return {Code::TooLong, message};
    case SQLITE_AUTH:
    case SQLITE_PERM:
    case SQLITE_READONLY: return {Code::PermissionDenied, message};
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR: return {Code::FileError, message};
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return {Code::Corrupt, message};
    case SQLITE_FULL: return {Code::DiskFull, message};
    case SQLITE_SCHEMA: return Error(Code::SchemaChanged);
    case SQLITE_BUSY: return Error(Code::Locked);
    case SQLITE_INTERRUPT: return Error(Code::Interrupted);
    case SQLITE_NOMEM: return Error(Code::OutOfMemory);
    default: return {Code::Failure, message};
  }
}

void SqliteStatement::Bind(int parameter, std::string_view text) {
  const char* data = text.empty() ? "" : text.data();  // A null pointer would bind NULL.
  Check(sqlite3_bind_text64(Get(), parameter, data, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

std::string_view SqliteStatement::GetText(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(Get(), column));
  return {text, static_cast<std::size_t>(sqlite3_column_bytes(Get(), column))};
}

void SqliteStatement::FailStep(int result) {
  sqlite3* database = sqlite3_db_handle(Get());
  if (result == SQLITE_ERROR)
    result = sqlite3_reset(Get());  // Only this tells why a strict statement failed.
  const Error error = SqliteError(database, result);
  Reset();
  // An interrupted write takes its transaction with it, except when the interrupt falls on its very last
  // step. That would leave a change in place that was reported as cancelled.
  if (result == SQLITE_INTERRUPT && !sqlite3_stmt_readonly(Get()) && !sqlite3_get_autocommit(database))
    sqlite3_exec(database, "rollback", nullptr, nullptr, nullptr);
  throw Error(error);
}

SqliteDatabase::SqliteDatabase(const std::string& path, int flags) {
  [[maybe_unused]] static const bool configured = PreferHugePagesInSqlite();
  sqlite3* handle = nullptr;
  const int result =
      sqlite3_open_v2(path.c_str(), &handle, flags | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE, nullptr);
  FHandle.reset(handle);
  Check(result);
}

SqliteStatement SqliteDatabase::Compile(std::string_view sql, decltype(&sqlite3_prepare) prepare) {
  if (sql.size() > std::numeric_limits<int>::max()) throw Error(Code::TooLong, "The statement is too long");
  sqlite3_stmt* handle = nullptr;
  if (!sql.empty()) Check(prepare(Get(), sql.data(), static_cast<int>(sql.size()), &handle, nullptr));
  return SqliteStatement(handle);
}

}  // namespace embedded
