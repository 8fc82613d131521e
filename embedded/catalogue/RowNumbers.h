#pragma once

/// A table without a key has only SQLite's row numbers to tell its rows apart, and a number passes to another
/// row after the last row's delete or a `vacuum`. So such a row is kept with two marks: a digest of its
/// values, and the era, which ends at each of those events. It is still the same row while either is the
/// same.

#include <span>
#include <string>

#include "embedded/catalogue/Schema.h"
#include "embedded/values/Value.h"

namespace embedded {

inline constexpr std::size_t kRowMarks = 2;

/// Adds the count of eras to a database that lacks it, and watches the tables that are there already.
void PrepareRowNumbers(Schema& schema);

/// A change: makes a delete of the table's last row end the era, unless it has a key. A table that is not
/// watched has no eras, so a row of it that somebody else has changed counts as gone.
void WatchRowNumbers(Schema& schema, const std::string& table);

/// The marks as items of a select list, in which the table goes by `alias`.
std::string SelectRowMarks(const Table& table, std::string_view alias);

/// Whether two readings of one row number, which end with their marks, are of the same row.
bool IsSameRow(std::span<const Value> kept, std::span<const OwnedValue> fresh);

}  // namespace embedded
