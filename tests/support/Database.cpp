#include "tests/support/Database.h"

#include <sqlite3.h>

#include <fstream>

#include "asa/ZelAsa.h"

namespace test {

using kestrune::TAsaSession;
using kestrune::TAsaSQL;

Database::Database(const std::string& name) : FFile(PathOf(name + ".db")) {
  std::ofstream(FFile, std::ios::app).close();
  Configure(FSession);
  FSession.SetServerType(kestrune::stServer);
  FSession.Open();
}

void Database::Configure(TAsaSession& session) const {
  session.SetLoginDatabase(FFile);
  session.SetLoginUser(kUser);
  session.SetLoginPassword(kPassword);
}

std::unique_ptr<TAsaSession> Database::Connect(std::string_view libraryFile) const {
  auto session = std::make_unique<TAsaSession>();
  Configure(*session);
  if (!libraryFile.empty()) session->SetLibraryFile(libraryFile);
  session->Open();
  return session;
}

void Database::MakeLoginCheap() const {
  // `kPassword` after the fewest rounds of SHA-256. No session may write to this table.
  constexpr char kUpdate[] =
      "update kestrune_users set password_hash = "
      "'$5$rounds=1000$salt$rloU6KpfKKm9G.NUT4Kh3.lZ3eQ67D/GrlYTTZlly7.' where user_id = 1";
  sqlite3* file = nullptr;
  sqlite3_open(FFile.c_str(), &file);
  EXPECT_EQ(sqlite3_exec(file, kUpdate, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(file);
  sqlite3_close(file);
}

void Database::Run(std::string_view sql, vcl::TOpenArray params) {
  TAsaSQL statement;
  statement.SetSession(&FSession);
  statement.SetWantExceptions(true);
  statement.Execute(sql, params);
}

std::string Database::CreateOrphanInsert() {
  Run("create table parents(id integer primary key)");
  Run("create table children(id integer primary key, parent integer references parents deferrable initially "
      "deferred)");
  return "insert into children values (4, 96) returning id";
}

vcl::Variant Database::Value(std::string_view sql, vcl::TOpenArray params) {
  TAsaSQL query;
  query.SetSession(&FSession);
  query.SetWantExceptions(true);
  return query.OpenRead(sql, params) && !query.IsFieldNull(0) ? query.GetFieldValue(0) : vcl::Null;
}

}  // namespace test
