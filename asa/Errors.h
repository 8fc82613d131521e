#pragma once

#include <string_view>

#include "core/Errors.h"

namespace kestrune {

/// An error of the SQL Anywhere layer. Its code is the client's SQLCODE, or 0 for the layer's own checks.
class EAsaException : public EVeluneException {
 public:
  using EVeluneException::EVeluneException;
};

inline constexpr std::string_view ZELASA_ERR_BACKUP_WRITE = "Not able to backup to the selected media.";
inline constexpr std::string_view ZELASA_ERR_BACKUP_ABORTED = "User aborted backup operation.";
inline constexpr std::string_view ZELASA_ERR_BACKUP_RENAMELOG = "Unable to rename local transaction log.";
inline constexpr std::string_view ZELASA_ERR_BACKUP_PAGE = "The server sent an invalid backup page.";
inline constexpr std::string_view ZELASA_ERR_BACKUP_FILE_NAME =
    "The server sent an invalid backup file name.";
inline constexpr std::string_view ZELASA_ERR_LOGIN_SETTING =
    "%s must not contain a semicolon or a zero character";
inline constexpr std::string_view ZELASA_ERR_OPTION_LENGTH = "The value for option \"%s\" is too long";

}  // namespace kestrune
