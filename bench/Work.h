#pragma once

/// The work that both sides do, each in its own way, on the table `orders`.

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct Order {
  std::int32_t Id;
  std::int32_t Customer;
  std::string Name;
  std::string City;
  double Amount;
};

/// The sum over the rows that a side read or wrote; the two must agree on it.
struct Checksum {
  void Add(const Order& order) {
    Value = Value * 31 + order.Id + order.Customer + order.Name.size() + order.Name.back() +
            order.City.size() + order.City.front() + static_cast<std::uint64_t>(order.Amount * 4);
  }

  std::uint64_t Value = 0;
};

inline constexpr char kCreateTable[] =
    "create table orders(id integer primary key, customer integer, name varchar(40), city varchar(24), "
    "amount double)";
inline constexpr char kScan[] = "select id, customer, name, city, amount from orders";
inline constexpr char kLookUp[] = "select id, customer, name, city, amount from orders where id = ?";
inline constexpr char kInsert[] = "insert into orders values (?, ?, ?, ?, ?)";

using Orders = std::vector<Order>;
using Keys = std::vector<std::int32_t>;

}  // namespace bench
