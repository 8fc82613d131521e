/*
 * Gives SQLite its locale collations on demand. `OfferCollations` registers `Supply`, which SQLite
 * calls with a name it lacks; the sort order made there is then handed to `Compare` at each
 * comparison and deleted by `Release`.
 */
#include "embedded/storage/Collation.h"

#include <tuple>

#include "platform/windows/Collation.h"

namespace embedded {
namespace {

const std::string kCommon = "locale";
const std::string kPrefix = kCommon + '_';

int Compare(void* order, int aSize, const void* a, int bSize, const void* b) noexcept {
  return static_cast<const win::SortOrder*>(order)->Compare(
      {static_cast<const char*>(a), static_cast<std::size_t>(aSize)},
      {static_cast<const char*>(b), static_cast<std::size_t>(bSize)}, win::Case::Ignore);
}

void Release(void* order) noexcept { delete static_cast<win::SortOrder*>(order); }

void Supply(void*, sqlite3* database, int, const char* collation) noexcept {
  try {
    const std::string name = win::LowerCase(collation);
    if (name != kCommon && !name.starts_with(kPrefix)) return;
    // `locale_sv` gives the order `sv`.
    auto order = std::make_unique<win::SortOrder>(name == kCommon ? win::kCommonSortOrder
                                                                  : name.substr(kPrefix.size()));
    // SQLite does not call `Release` when this fails, so `order` gives up ownership only on
    // success.
    if (sqlite3_create_collation_v2(database, collation, SQLITE_UTF8, order.get(), Compare, Release) ==
        SQLITE_OK)
      std::ignore = order.release();
  } catch (const std::exception&) {
    // SQLite reports the collation as missing.
  }
}

}  // namespace

// Must stay below `kCommon` and `kPrefix`, which are initialized in the order written.
const std::string kLocaleCollation =
    win::UserSortOrder() == win::kCommonSortOrder ? kCommon : '"' + kPrefix + win::UserSortOrder() + '"';

void OfferCollations(SqliteDatabase& database) {
  database.Check(sqlite3_collation_needed(database.Get(), nullptr, Supply));
}

}  // namespace embedded
