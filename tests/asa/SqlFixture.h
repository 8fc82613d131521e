#pragma once

#include <memory>
#include <string>
#include <vector>

#include "asa/ZelAsa.h"
#include "platform/rtl/Text.h"
#include "tests/support/ClientSpy.h"
#include "tests/support/Database.h"

namespace test {

/// Bytes that run through all 256 values, and don't repeat with the length of a piece.
inline vcl::TBytes Pattern(std::size_t size) {
  vcl::TBytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::byte>(i + i / 256);
  return bytes;
}

inline std::string Repeated(std::string_view text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

/// A statement on a session whose client calls are recorded. It doesn't raise, as is the default.
class SqlFixture : public testing::Test {
 protected:
  explicit SqlFixture(int version = 13) : spy(version) { sql.SetSession(session.get()); }

  /// The table `numbers`, whose `id` runs from 0.
  void CreateNumbers(int rows) {
    db.Run("create table numbers(id integer primary key, note varchar(10))");
    if (rows > 0)
      db.Run(
          "insert into numbers(id) with recursive n(i) as (select 0 union all select i + 1 from n limit ?) "
          "select i from n",
          {rows});
  }

  /// A column of the current row; Null for NULL.
  vcl::Variant Field(const vcl::Variant& field) {
    return sql.IsFieldNull(field) ? vcl::Null : sql.GetFieldValue(field);
  }

  /// The texts that were run at once, without a prepare.
  std::vector<std::string> Immediates() const {
    constexpr std::string_view kHead = "dbpp_execute_imm(";
    constexpr std::string_view kTail = ", 2)";
    std::vector<std::string> texts = spy.Calls(kHead);
    for (std::string& text : texts)
      text = text.substr(kHead.size(), text.size() - kHead.size() - kTail.size());
    return texts;
  }

  ClientSpy spy;
  Database db;
  std::unique_ptr<kestrune::TAsaSession> session = db.Connect(ClientSpy::File());
  kestrune::TAsaSQL sql;
};

}  // namespace test
