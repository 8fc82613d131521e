#pragma once

/// The users of a database. Their names are equal without regard to case; only a salted hash of each
/// password is stored.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "embedded/storage/Sqlite.h"

namespace embedded {

/// Tables whose names begin so are this library's own, and no part of the application's schema.
inline constexpr std::string_view kOwnTablePrefix = "kestrune_";

/// How the names of the triggers that watch row numbers begin.
inline constexpr std::string_view kEraTriggerPrefix = "kestrune_era_";

/// Its columns are `user_id`, `user_name` and `password_hash`.
inline constexpr std::string_view kUsersTable = "kestrune_users";

inline constexpr std::int64_t kOwnerId = 1;

struct User {
  std::int64_t id = 0;
  std::string name;  ///< As it was first written.
};

struct Login {
  std::string user;
  std::string password;
};

/// False for a database that nobody has logged in to yet.
bool HasOwner(SqliteDatabase& database);

std::optional<User> FindUser(SqliteDatabase& database, std::string_view name);

/// The user of that name, when the password is his.
std::optional<User> Authenticate(SqliteDatabase& database, const Login& login);

/// Adds a user, or gives one a new password. The first user is the owner. Refuses a name with blanks around
/// it and a password that is blank, or either with a semicolon: no connection string could carry them.
void StoreLogin(SqliteDatabase& database, const Login& login);

}  // namespace embedded
