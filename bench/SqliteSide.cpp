#include "bench/SqliteSide.h"

#include <stdexcept>

namespace bench {
namespace {

std::string TextOf(sqlite3_stmt* row, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
  return {text, static_cast<std::size_t>(sqlite3_column_bytes(row, column))};
}

Order OrderOf(sqlite3_stmt* row) {
  return {sqlite3_column_int(row, 0), sqlite3_column_int(row, 1), TextOf(row, 2), TextOf(row, 3),
          sqlite3_column_double(row, 4)};
}

void BindText(sqlite3_stmt* statement, int number, const std::string& text) {
  sqlite3_bind_text(statement, number, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

}  // namespace

SqliteSide::SqliteSide(const std::string& file) {
  sqlite3* database = nullptr;
  sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  FDatabase.reset(database);
  Run("pragma synchronous = full");
}

SqliteSide::Statement SqliteSide::Prepare(const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(FDatabase.get(), sql, -1, &statement, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(FDatabase.get()));
  return {statement, sqlite3_finalize};
}

bool SqliteSide::Step(const Statement& statement) {
  const int result = sqlite3_step(statement.get());
  if (result != SQLITE_ROW && result != SQLITE_DONE)
    throw std::runtime_error(sqlite3_errmsg(FDatabase.get()));
  return result == SQLITE_ROW;
}

void SqliteSide::Run(const std::string& sql) { Step(Prepare(sql.c_str())); }

Checksum SqliteSide::Scan() {
  Checksum sum;
  for (const Statement scan = Prepare(kScan); Step(scan);) sum.Add(OrderOf(scan.get()));
  return sum;
}

Checksum SqliteSide::LookUp(const Keys& keys) {
  Checksum sum;
  const Statement lookUp = Prepare(kLookUp);
  for (const std::int32_t key : keys) {
    sqlite3_bind_int(lookUp.get(), 1, key);
    if (Step(lookUp)) sum.Add(OrderOf(lookUp.get()));
    sqlite3_reset(lookUp.get());
  }
  return sum;
}

void SqliteSide::Insert(const Orders& orders) {
  Run("begin");
  const Statement insert = Prepare(kInsert);
  for (const Order& order : orders) {
    sqlite3_bind_int(insert.get(), 1, order.Id);
    sqlite3_bind_int(insert.get(), 2, order.Customer);
    BindText(insert.get(), 3, order.Name);
    BindText(insert.get(), 4, order.City);
    sqlite3_bind_double(insert.get(), 5, order.Amount);
    Step(insert);
    sqlite3_reset(insert.get());
  }
  Run("commit");
}

}  // namespace bench
