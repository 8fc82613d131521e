#pragma once

#include "embedded/connection/Connection.h"

namespace embedded {

/// Takes back the changes made during its life, unless it is told to keep them. It starts the transaction.
class Savepoint {
 public:
  explicit Savepoint(Connection& connection) : FDatabase(connection.GetDatabase()) {
    connection.BeginWrite();
    FDatabase.Execute("savepoint kestrune");
  }
  Savepoint(const Savepoint&) = delete;
  ~Savepoint() {
    if (FKept || !FDatabase.InTransaction()) return;
    if (!Try("rollback to kestrune; release kestrune")) Try("rollback");
  }

  void Keep() {
    FDatabase.Execute("release kestrune");
    FKept = true;
  }

 private:
  bool Try(const char* sql) {
    return sqlite3_exec(FDatabase.Get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  }

  SqliteDatabase& FDatabase;
  bool FKept = false;
};

}  // namespace embedded
