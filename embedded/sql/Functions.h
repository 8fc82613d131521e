#pragma once

/// The SQL functions that translated statements call.

#include <string>

#include "embedded/storage/Sqlite.h"
#include "embedded/values/DataType.h"

namespace embedded {

/// `(value, 'type' [, 'holder'])` gives the value as `ToStored` does.
inline const std::string kConvertFunction = "kestrune_convert";

/// `(value, 'type')` gives the value as `ToComparable` does.
inline const std::string kComparableFunction = "kestrune_comparable";

/// All that follows the value in a call of those two, up to the closing parenthesis.
std::string ConversionArguments(const Column& target);

/// `(a, b)` is `+` where only the values tell whether it joins texts or adds numbers.
inline const std::string kPlusFunction = "kestrune_plus";

/// `(values...)` gives an integer that is next to certain to differ for other values.
inline const std::string kDigestFunction = "kestrune_digest";

/// `()` gives the name of the connection's user, which stands for `current user`.
inline const std::string kUserFunction = "kestrune_user";

void RegisterFunctions(SqliteDatabase& database);
/// For the one connection to which `database` belongs.
void RegisterUser(SqliteDatabase& database, std::string_view userName);

}  // namespace embedded
