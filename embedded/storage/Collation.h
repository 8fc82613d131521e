#pragma once

/// The collations of character columns, which ignore case: `locale` for the order that most languages share,
/// and one such as `locale_sv` for each other order. A column names its order because its indexes would be
/// wrong, and soon damaged, if they followed the language of whoever opens the file.

#include <string>

#include "embedded/storage/Sqlite.h"

namespace embedded {

/// The collation of the user's locale, as it is written in SQL.
extern const std::string kLocaleCollation;

/// Lets `database` find any of them when it first needs it.
void OfferCollations(SqliteDatabase& database);

}  // namespace embedded
