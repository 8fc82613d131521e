#pragma once

#include <string>
#include <string_view>

#include "embedded/connection/Users.h"

namespace embedded {

/// What a connection string says; a value is empty when it says nothing of it.
struct Parameters {
  /// Reads "key=value;...". Keys have any case, the last of a kind holds, and unknown ones are passed over.
  /// The value of a key read here runs to the next ";"; that of an unknown one may hold ";" in quotes or
  /// brackets. Throws when the text has another form, or a quote or bracket of an unknown value is not
  /// closed.
  static Parameters Parse(std::string_view text);

  std::string engine;    ///< eng
  std::string database;  ///< dbn, or else the file's name without folder and extension
  std::string file;      ///< dbf
  Login login;           ///< uid and pwd
};

}  // namespace embedded
