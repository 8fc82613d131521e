#pragma once

#include <sqlite3.h>

#include <memory>

#include "bench/Work.h"

namespace bench {

/// The yardstick: plain SQLite calls, with the embedded database's durability and, like it, without a mutex.
class SqliteSide {
 public:
  explicit SqliteSide(const std::string& file);

  Checksum Scan();
  Checksum LookUp(const Keys& keys);
  void Insert(const Orders& orders);
  void Run(const std::string& sql);

 private:
  using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

  Statement Prepare(const char* sql);
  /// True for a row.
  bool Step(const Statement& statement);

  std::unique_ptr<sqlite3, decltype(&sqlite3_close)> FDatabase{nullptr, sqlite3_close};
};

}  // namespace bench
