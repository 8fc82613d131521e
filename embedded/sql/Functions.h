#pragma once

/// The SQL functions that translated statements call.

#include <string>

#include "embedded/Sqlite.h"
#include "embedded/values/DataType.h"

namespace embedded {

/// `(value, 'type' [, 'holder'])` gives the value as `ToStored` does.
inline const std::string kConvertFunction = "kestrune_convert";

/// All that follows the value in such a call, up to the closing parenthesis.
std::string ConversionArguments(const DataType& type, std::string_view holder = {});

/// `(a, b)` is `+` where only the values tell whether it joins texts or adds numbers.
inline const std::string kPlusFunction = "kestrune_plus";

void RegisterFunctions(SqliteDatabase& database);

}  // namespace embedded
