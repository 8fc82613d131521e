#pragma once

/// The SQL Anywhere layer's exception, and the messages of its own checks.

#include <string>
#include <string_view>

#include "core/Errors.h"

namespace kestrune {

/// An error of the SQL Anywhere layer. Its code is the client's SQLCODE, or 0 for the layer's own checks.
class EAsaException : public EVeluneException {
 public:
  using EVeluneException::EVeluneException;
};

/// An error or a warning, as the client library gives it.
struct TAsaResult {
  int Code;
  std::string Message;
  std::string State;
};

/// The code of an execution whose output did not fit its buffer. It is the layer's own, not a library's.
inline constexpr int kAsaOutputTooLong = -20001;
/// The code of an option value too long for the library to take; the layer's own as well.
inline constexpr int kAsaOptionTooLong = -20002;
/// The SQL state of both: string data, right truncation.
inline constexpr char kAsaTruncationState[] = "22001";

inline constexpr std::string_view ZELASA_ERR_OUTPUT_TOO_LONG = "The value of output \"%s\" is too long";
inline constexpr std::string_view ZELASA_ERR_BACKUP_WRITE = "Not able to backup to the selected media.";
inline constexpr std::string_view ZELASA_ERR_BACKUP_ABORTED = "User aborted backup operation.";
inline constexpr std::string_view ZELASA_ERR_BACKUP_RENAMELOG = "Unable to rename local transaction log.";
inline constexpr std::string_view ZELASA_ERR_BACKUP_PAGE = "The server sent an invalid backup page.";
inline constexpr std::string_view ZELASA_ERR_BACKUP_FILE_NAME =
    "The server sent an invalid backup file name.";
inline constexpr std::string_view ZELASA_ERR_LOGIN_SETTING =
    "%s must not contain a semicolon or a zero character";
inline constexpr std::string_view ZELASA_ERR_PARAMS_NOT_CLOSED =
    "%s has a quote or bracket that is not closed";
inline constexpr std::string_view ZELASA_ERR_OPTION_LENGTH = "The value for option \"%s\" is too long";
inline constexpr std::string_view ZELASA_ERR_DATE_OUT_OF_RANGE = "A date must lie in the years 1 to 9999";

}  // namespace kestrune
