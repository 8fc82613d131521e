#pragma once

#include <string>
#include <string_view>

#include "embedded/connection/Users.h"

namespace embedded {

/// What a connection string says; a value is empty when it says nothing of it.
struct Parameters {
  /// Reads "key=value;...". Keys have any case, the last of a kind holds, and unknown ones are passed over.
  /// Throws when the text has another form.
  static Parameters Parse(std::string_view text);

  std::string engine;    ///< eng
  std::string database;  ///< dbn, or else the file's name without folder and extension
  std::string file;      ///< dbf
  Login login;           ///< uid and pwd
};

}  // namespace embedded
