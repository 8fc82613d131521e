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

}  // namespace kestrune
