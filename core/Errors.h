#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "platform/rtl/Exception.h"

namespace kestrune {

/// The error of sessions and statements.
class EVeluneException : public vcl::Exception {
 public:
  explicit EVeluneException(std::string_view message, int errorCode = 0)
      : Exception(std::string(message)), FErrorCode(errorCode) {}

  /// The database client's result code, or 0 for one of the fixed messages.
  int GetErrorCode() const { return FErrorCode; }

 private:
  int FErrorCode;
};

/// A descendant of `EVeluneException` as a value: `ExceptionClass<EAsaException>`.
using EVeluneExceptionClass = std::exception_ptr (*)(std::string_view message, int errorCode);

template <class Error>
std::exception_ptr ExceptionClass(std::string_view message, int errorCode) {
  return std::make_exception_ptr(Error(message, errorCode));
}

/// Stands in for an entry point that the client library lacks: raises `ZEL_ERR_LIB_WRONG`.
[[noreturn]] void ZelDummyProc();
/// The same kind of stand-in for an entry point that may be passed over.
int ZelDummyProcNoExcept();

/// Inside a catch block: shows the error through the application's handler, if there is one.
void ZelApplicationHandleException(vcl::TObject* sender) noexcept;

inline constexpr std::string_view ZEL_ERR_FIELD_NOT_FOUND = "Field \"%s\" not found";
inline constexpr std::string_view ZEL_ERR_PARAM_NOT_FOUND = "Host variable \"%s\" not found";
inline constexpr std::string_view ZEL_ERR_PARAM_TOO_LARGE =
    "The value %s does not fit a signed 64-bit integer";
inline constexpr std::string_view ZEL_ERR_BLOB_REQUIRED = "Field \"%s\" is not a blob";
inline constexpr std::string_view ZEL_ERR_BLOB_STREAM_INVALID = "Not a valid stream parameter";
inline constexpr std::string_view ZEL_ERR_BLOB_PICTURE_INVALID = "Not a valid picture parameter";
inline constexpr std::string_view ZEL_ERR_WIDE_MEMO_ODD =
    "Field \"%s\" takes UTF-16 text, and its value ends in half a code unit";
inline constexpr std::string_view ZEL_ERR_NOT_ANSI =
    "%s must not contain a character that Windows-1252 lacks";
inline constexpr std::string_view ZEL_ERR_STMT_NOT_ANSI =
    "The statement contains a character that Windows-1252 lacks; pass such text as a parameter";
inline constexpr std::string_view ZEL_ERR_ZERO_CHAR = "%s must not contain a zero character";
inline constexpr std::string_view ZEL_ERR_STMT_ZERO_CHAR = "The statement contains a zero character";
inline constexpr std::string_view ZEL_ERR_NAME_NOT_CLOSED = "A quote is not closed in the name %s";
inline constexpr std::string_view ZEL_TXT_FALSE = "False";
inline constexpr std::string_view ZEL_TXT_TRUE = "True";
inline constexpr std::string_view ZEL_ERR_LIB_PATH_NOT_FOUND = "Could not find database library path";
inline constexpr std::string_view ZEL_ERR_LIB_LOAD_FAILED = "Could not load the Database Interface library";
inline constexpr std::string_view ZEL_ERR_LIB_INIT_FAILED = "Unable to initialize database interface";
inline constexpr std::string_view ZEL_ERR_LIB_WRONG =
    "Function not supported by this version of the Database Interface library";
inline constexpr std::string_view ZEL_ERR_SESS_NIL = "The session property is not linked to a session";
inline constexpr std::string_view ZEL_ERR_SESS_TRANS_ACTIVE = "A user transaction is already in progress";
inline constexpr std::string_view ZEL_ERR_SESS_CONNECTED =
    "Cannot perform this operation while connected to a database";
inline constexpr std::string_view ZEL_ERR_SESS_INVALID_HANDLE = "Invalid database handle";
inline constexpr std::string_view ZEL_ERR_STMT_NOT_PREPARED = "The statement is not prepared";
inline constexpr std::string_view ZEL_ERR_CURS_NOT_QUERY = "The statement doesn't return a result-set";
inline constexpr std::string_view ZEL_ERR_CURS_IS_QUERY = "The statement returns a result-set";
inline constexpr std::string_view ZEL_ERR_CURS_BI_NOT_SUPP = "Bidirectional cursors not supported";
inline constexpr std::string_view ZEL_ERR_CURS_NOT_PREPARED = "The cursor is not prepared";
inline constexpr std::string_view ZEL_ERR_CURS_NOT_OPENED = "The cursor is not opened";
inline constexpr std::string_view ZEL_ERR_CURS_READ_ONLY = "The cursor is read-only";
inline constexpr std::string_view ZEL_ERR_CURS_MISSING_ROWID = "Cursor is missing rowid";

}  // namespace kestrune
