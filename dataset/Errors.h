/*
 * Turns failures into exceptions and holds the message texts that go with them. `VeluneCheckError`
 * throws a negative result code as an `EVeluneDatasetError`, which keeps the code for the handler.
 * Since that class derives from `EDatabaseError`, a handler that needs the code must come before
 * one for the base. Texts with `%s` need `vcl::DatabaseErrorFmt`, with one argument for each
 * placeholder.
 */
#pragma once

#include <string>
#include <string_view>

#include "platform/db/Errors.h"

namespace kestrune {

/// A failure that the database reported to a dataset. Misuse of a dataset raises a plain `EDatabaseError`.
class EVeluneDatasetError : public vcl::EDatabaseError {
 public:
  EVeluneDatasetError(std::string_view message, int errorCode)
      : EDatabaseError(std::string(message)), FErrorCode(errorCode) {}

  /// The database client's result code.
  int GetErrorCode() const { return FErrorCode; }

 private:
  int FErrorCode;
};

/// Raises for a negative code; a warning passes.
inline void VeluneCheckError(std::string_view message, int errorCode) {
  // A code of -1 throws, while 0 and 100 return with no trace, so a caller that cares about
  // warnings must look at the code itself.
  if (errorCode < 0) throw EVeluneDatasetError(message, errorCode);
}

inline constexpr std::string_view SZelBlobSearchKey =
    "Field '%s' is a blob, and a blob cannot be a search key";
inline constexpr std::string_view SZelColumnsChanged = "The query no longer has the same columns";
inline constexpr std::string_view SZelDataSetPrepared =
    "Cannot perform this operation on an open or prepared dataset";
inline constexpr std::string_view SZelEmptySQLStatement = "No SQL statement available";
inline constexpr std::string_view SZelFieldUndefinedType = "Field '%s' is of unknown type";
inline constexpr std::string_view SZelNoFieldAccess = "Cannot access field '%s' in a filter";
inline constexpr std::string_view SZelNoMissingOrderBy =
    "Missing or unsupported ORDER BY clause to build index";
inline constexpr std::string_view SZelNoParameterType = "No parameter type for parameter '%s'";
inline constexpr std::string_view SZelNoStoredProcName = "Empty or missing Stored Procedure name";
// `TVeluneParam::RaiseInvalidValue` passes the parameter's name and then the conversion's message,
// so the two placeholders must keep this order.
inline constexpr std::string_view SZelParamValueError = "Invalid value for parameter '%s': %s";
inline constexpr std::string_view SZelRowChanged =
    "Couldn't perform the edit because another user changed the record";
inline constexpr std::string_view SZelStoredProcCompleted = "The Stored Procedure has completed";
inline constexpr std::string_view SZelStoredProcRefresh =
    "Cannot perform this operation on a Stored Procedure";
inline constexpr std::string_view SZelTooManyResultProcParams = "Too many Stored Function result parameters";

}  // namespace kestrune
