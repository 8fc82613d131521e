#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/esql/Codes.h"

namespace embedded {

/// The codes that callers tell apart, and this library's own. Error.cpp gives each its SQLSTATE.
namespace Code {
using namespace esql::Code;
enum : std::int32_t {
  Failure = -1000,  ///< Whatever has no code of its own.
  OutOfMemory = -1001,
  NotInitialised = -1002,
  RequestInProgress = -1003,
  BadArgument = -1004,
  BadDescriptor = -1005,
  NotSupported = -1006,

  BadParameters = -1010,
  NameOnOtherFile = -1011,
  PermissionDenied = -1012,
  UnknownOption = -1013,

  Locked = -1020,
  TransactionLost = -1021,
  DiskFull = -1022,
  FileError = -1023,
  Corrupt = -1024,

  Syntax = -1030,
  NotFound = -1031,  ///< A table, column, function, procedure, variable or user.
  AlreadyExists = -1032,
  SchemaChanged = -1033,
  TooManyRows = -1034,

  NotUnique = -1040,
  NotNull = -1041,
  ForeignKey = -1042,
  Constraint = -1043,
  Conversion = -1044,
  TooLong = -1045,

  UnknownStatement = -1050,
  UnknownCursor = -1051,
  CursorState = -1052,
  NotUpdatable = -1053,
};
}  // namespace Code

/// What a code means, whatever caused it.
struct CodeInfo {
  std::int32_t code;
  char state[6];  ///< The SQLSTATE.
  const char* text;
};
const CodeInfo& InfoOf(std::int32_t code);

/// What a call that did not fail leaves in the SQLCA: 0 or a warning, and its count.
struct Outcome {
  std::int32_t code = Code::Ok;
  std::int32_t count = 0;
};

/// A failed request. The message is UTF-8, says what is wrong and never holds a password.
class Error : public std::runtime_error {
 public:
  Error(std::int32_t code, const std::string& message) : std::runtime_error(message), FCode(code) {}
  explicit Error(std::int32_t code) : Error(code, InfoOf(code).text) {}

  std::int32_t GetCode() const { return FCode; }

 private:
  std::int32_t FCode;
};

}  // namespace embedded
