#pragma once

/// The dbExpress driver interface. A host needs this folder's headers and nothing to link.
///
/// An interface pointer points at a pointer to a table of C functions in the order declared here, each taking
/// the object first and a pointer for each reference; there is no destructor slot. Texts are 8-bit ANSI and
/// zero-terminated. Columns and parameters count from 1. An object handed out comes with one reference, and
/// the host releases children before their parents.

#include <array>
#include <utility>

#include "platform/dbx/Codes.h"

namespace dbx {

using Guid = std::array<std::uint8_t, 16>;
inline constexpr Guid kUnknownId{0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
inline constexpr auto kNoInterface = static_cast<Integer>(0x80004002);

struct IUnknown {
  virtual Integer QueryInterface(const Guid& id, void*& object) noexcept = 0;
  /// Both answer the new count.
  virtual Integer AddRef() noexcept = 0;
  virtual Integer Release() noexcept = 0;

 protected:
  ~IUnknown() = default;
};

/// A getter's buffer holds `getColumnLength` bytes, or the value of its fixed size. `blank` tells of NULL.
struct ISQLCursor : IUnknown {
  virtual SQLResult SetOption(Integer option, LongInt value) noexcept = 0;
  virtual SQLResult GetOption(Integer option, void* value, SmallInt maxLength, SmallInt& length) noexcept = 0;
  virtual SQLResult getErrorMessage(char* text) noexcept = 0;
  virtual SQLResult getErrorMessageLen(SmallInt& length) noexcept = 0;
  virtual SQLResult getColumnCount(Word& count) noexcept = 0;
  virtual SQLResult getColumnNameLength(Word column, Word& length) noexcept = 0;
  virtual SQLResult getColumnName(Word column, char* name) noexcept = 0;
  virtual SQLResult getColumnType(Word column, Word& type, Word& subType) noexcept = 0;
  virtual SQLResult getColumnLength(Word column, LongWord& length) noexcept = 0;
  virtual SQLResult getColumnPrecision(Word column, SmallInt& precision) noexcept = 0;
  virtual SQLResult getColumnScale(Word column, SmallInt& scale) noexcept = 0;
  virtual SQLResult isNullable(Word column, Flag& answer) noexcept = 0;
  virtual SQLResult isAutoIncrement(Word column, Flag& answer) noexcept = 0;
  virtual SQLResult isReadOnly(Word column, Flag& answer) noexcept = 0;
  virtual SQLResult isSearchable(Word column, Flag& answer) noexcept = 0;
  virtual SQLResult isBlobSizeExact(Word column, Flag& answer) noexcept = 0;
  virtual SQLResult next() noexcept = 0;
  virtual SQLResult getString(Word column, void* value, Flag& blank) noexcept = 0;
  virtual SQLResult getShort(Word column, void* value, Flag& blank) noexcept = 0;
  virtual SQLResult getLong(Word column, void* value, Flag& blank) noexcept = 0;
  virtual SQLResult getDouble(Word column, void* value, Flag& blank) noexcept = 0;
  virtual SQLResult getBcd(Word column, void* value, Flag& blank) noexcept = 0;
  virtual SQLResult getTimeStamp(Word column, void* value, Flag& blank) noexcept = 0;
  virtual SQLResult getTime(Word column, void* value, Flag& blank) noexcept = 0;
  virtual SQLResult getDate(Word column, void* value, Flag& blank) noexcept = 0;
  virtual SQLResult getBytes(Word column, void* value, Flag& blank) noexcept = 0;
  virtual SQLResult getBlobSize(Word column, LongWord& length, Flag& blank) noexcept = 0;
  virtual SQLResult getBlob(Word column, void* value, Flag& blank, LongWord length) noexcept = 0;

 protected:
  ~ISQLCursor() = default;
};

struct ISQLCommand : IUnknown {
  virtual SQLResult SetOption(Integer option, LongInt value) noexcept = 0;
  virtual SQLResult GetOption(Integer option, void* value, SmallInt maxLength, SmallInt& length) noexcept = 0;
  virtual SQLResult setParameter(Word number, Word childPosition, ParamType direction, Word logicalType,
                                 Word subType, Integer precision, Integer scale, LongWord length,
                                 const void* buffer, Integer isNull) noexcept = 0;
  virtual SQLResult getParameter(Word number, Word childPosition, void* value, LongWord length,
                                 Integer& isNull) noexcept = 0;
  virtual SQLResult prepare(const char* sql, Word paramCount) noexcept = 0;
  /// These three give no cursor when there is no result set.
  virtual SQLResult execute(ISQLCursor*& cursor) noexcept = 0;
  virtual SQLResult executeImmediate(const char* sql, ISQLCursor*& cursor) noexcept = 0;
  virtual SQLResult getNextCursor(ISQLCursor*& cursor) noexcept = 0;
  virtual SQLResult getRowsAffected(LongWord& rows) noexcept = 0;
  virtual SQLResult close() noexcept = 0;
  virtual SQLResult getErrorMessage(char* text) noexcept = 0;
  virtual SQLResult getErrorMessageLen(SmallInt& length) noexcept = 0;

 protected:
  ~ISQLCommand() = default;
};

struct ISQLMetaData : IUnknown {
  virtual SQLResult SetOption(Integer option, LongInt value) noexcept = 0;
  virtual SQLResult GetOption(Integer option, void* value, SmallInt maxLength, SmallInt& length) noexcept = 0;
  virtual SQLResult getObjectList(Integer objectType, ISQLCursor*& cursor) noexcept = 0;
  virtual SQLResult getTables(const char* table, LongWord tableType, ISQLCursor*& cursor) noexcept = 0;
  virtual SQLResult getProcedures(const char* procedure, LongWord procType, ISQLCursor*& cursor) noexcept = 0;
  virtual SQLResult getColumns(const char* table, const char* column, LongWord colType,
                               ISQLCursor*& cursor) noexcept = 0;
  virtual SQLResult getProcedureParams(const char* procedure, const char* param,
                                       ISQLCursor*& cursor) noexcept = 0;
  virtual SQLResult getIndices(const char* table, LongWord indexType, ISQLCursor*& cursor) noexcept = 0;
  virtual SQLResult getErrorMessage(char* text) noexcept = 0;
  virtual SQLResult getErrorMessageLen(SmallInt& length) noexcept = 0;

 protected:
  ~ISQLMetaData() = default;
};

struct ISQLConnection : IUnknown {
  virtual SQLResult connect(const char* serverName, const char* userName, const char* password) noexcept = 0;
  virtual SQLResult disconnect() noexcept = 0;
  virtual SQLResult getSQLCommand(ISQLCommand*& command) noexcept = 0;
  virtual SQLResult getSQLMetaData(ISQLMetaData*& metaData) noexcept = 0;
  virtual SQLResult SetOption(Integer option, LongInt value) noexcept = 0;
  virtual SQLResult GetOption(Integer option, void* value, SmallInt maxLength, SmallInt& length) noexcept = 0;
  virtual SQLResult beginTransaction(LongInt transaction) noexcept = 0;
  virtual SQLResult commit(LongInt transaction) noexcept = 0;
  virtual SQLResult rollback(LongInt transaction) noexcept = 0;
  /// Copies the messages, and a terminator, into a buffer of one more than their length, and forgets them.
  virtual SQLResult getErrorMessage(char* text) noexcept = 0;
  virtual SQLResult getErrorMessageLen(SmallInt& length) noexcept = 0;

 protected:
  ~ISQLConnection() = default;
};

struct ISQLDriver : IUnknown {
  virtual SQLResult getSQLConnection(ISQLConnection*& connection) noexcept = 0;
  virtual SQLResult SetOption(Integer option, LongInt value) noexcept = 0;
  virtual SQLResult GetOption(Integer option, void* value, SmallInt maxLength, SmallInt& length) noexcept = 0;

 protected:
  ~ISQLDriver() = default;
};

/// A driver library's one exported function.
using GetDriverFunction = SQLResult (*)(const char* vendorLib, const char* resourceFile, ISQLDriver*& driver);

/// The driver that is linked into this program, if any; it sets this at start-up.
inline GetDriverFunction LinkedDriver = nullptr;

/// Holds one reference to an interface.
template <class Interface>
class Ref {
 public:
  Ref() = default;
  Ref(Ref&& other) noexcept : FObject(std::exchange(other.FObject, nullptr)) {}
  ~Ref() { Reset(); }

  void Reset() {
    if (FObject) std::exchange(FObject, nullptr)->Release();
  }
  /// The emptied pointer, for a method to put an object into.
  Interface*& Out() {
    Reset();
    return FObject;
  }

  Interface* operator->() const { return FObject; }
  Interface& operator*() const { return *FObject; }
  explicit operator bool() const { return FObject != nullptr; }

 private:
  Interface* FObject = nullptr;
};

}  // namespace dbx
