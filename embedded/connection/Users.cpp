#include "embedded/connection/Users.h"

#include <crypt.h>

#include <algorithm>

#include "embedded/values/Trim.h"
#include "platform/windows/Collation.h"

namespace embedded {
namespace {

/// What a client trims from the ends of a setting: blanks and control characters.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

/// `setting` names the method and the salt; a stored hash does, too. Empty on failure.
std::string Hash(const std::string& password, const std::string& setting) {
  const auto work = std::make_unique<crypt_data>();
  const char* hash = crypt_rn(password.c_str(), setting.c_str(), work.get(), sizeof *work);
  return hash ? hash : "";
}

/// With a fresh salt, by the method that the system holds best.
std::string NewHash(const std::string& password) {
  char setting[CRYPT_GENSALT_OUTPUT_SIZE];
  if (!crypt_gensalt_rn(nullptr, 0, nullptr, 0, setting, sizeof setting))
    throw Error(Code::Failure, "The system gives no salt for a password");
  std::string hash = Hash(password, setting);
  if (hash.empty()) throw Error(Code::InvalidLogin, "The password is too long");
  return hash;
}

}  // namespace

bool HasOwner(SqliteDatabase& database) {
  return database.Prepare("select 1 from main.sqlite_schema where name = ?", kUsersTable).Step();
}

std::optional<User> FindUser(SqliteDatabase& database, std::string_view name) {
  for (auto users = database.Prepare("select user_id, user_name from main.kestrune_users"); users.Step();)
    if (win::SameText(users.GetText(1), name))
      return User{users.GetInteger(0), std::string(users.GetText(1))};
  return std::nullopt;
}

std::optional<User> Authenticate(SqliteDatabase& database, const Login& login) {
  std::optional<User> user = FindUser(database, login.user);
  if (!user) return std::nullopt;
  auto row = database.Prepare("select password_hash from main.kestrune_users where user_id = ?", user->id);
  const std::string stored(row.Step() ? row.GetText(0) : "");
  if (stored.empty() || Hash(login.password, stored) != stored) return std::nullopt;
  return user;
}

void StoreLogin(SqliteDatabase& database, const Login& login) {
  // A client leaves a setting of blanks out of its connection string, so such a password could never be used.
  if (login.user.empty() || std::ranges::all_of(login.password, [](char c) { return IsBlank(c); }))
    throw Error(Code::InvalidLogin, "A user needs a name and a password that is not blank");
  // No connection string could carry them, and the user would be locked out.
  if (login.user != Trim(login.user) || (login.user + login.password).find(';') != std::string::npos)
    throw Error(Code::InvalidLogin, "A login cannot have a semicolon, nor a name with blanks around it");
  const std::string hash = NewHash(login.password);
  database.Execute(
      "create table if not exists main.kestrune_users("
      "user_id integer primary key, user_name varchar(128) not null collate nocase, "
      "password_hash text not null)");
  if (const std::optional<User> user = FindUser(database, login.user))
    database.Execute("update main.kestrune_users set password_hash = ? where user_id = ?", hash, user->id);
  else
    database.Execute("insert into main.kestrune_users(user_name, password_hash) values (?, ?)", login.user,
                     hash);
}

}  // namespace embedded
