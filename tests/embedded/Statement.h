#pragma once

/// Statements and cursors through the entry points, with values and descriptions as text that is easy to
/// compare.

#include <string>
#include <vector>

#include "tests/embedded/Fixture.h"

namespace test {

/// What one descriptor entry holds.
struct Host {
  Host() = default;  ///< Neither a type nor data.
  Host(std::int16_t code, std::string bytes) : type(code), data(std::move(bytes)) {}
  Host(std::nullptr_t) : indicator(esql::kNullIndicator) {}
  Host(int value);
  Host(std::int64_t value);
  Host(double value);
  Host(const char* ansi) : Host(esql::Type::String, std::string(ansi) + '\0') {}
  Host(const esql::Tsqldatetime& value);

  static Host Unicode(const std::string& text) { return {esql::Type::NString, text + '\0'}; }
  static Host Bytes(const std::string& bytes);
  static Host Variable(const std::string& name) { return {esql::Type::Variable, name + '\0'}; }

  /// "NULL", or the value with "+" and the indicator after it when it was cut.
  std::string ToText() const;

  std::int16_t type = esql::Type::None;
  std::string data;
  std::int16_t indicator = 0;
};
using Hosts = std::vector<Host>;

/// A descriptor whose entries point at its own values.
class Descriptor {
 public:
  explicit Descriptor(Hosts values);

  esql::Tsqlda* Get() const { return FSqlda.get(); }
  const Hosts& GetValues() const { return FValues; }

 private:
  Hosts FValues;
  std::unique_ptr<esql::Tsqlda, void (*)(esql::Tsqlda*)> FSqlda;
};

/// How a call that gives rows reports any code but 0.
std::string Failed(int code);

/// A prepared statement with its cursor. Rows come as "1,a;2,b".
class Statement {
 public:
  Statement(Client& client, const std::string& sql);
  Statement(const Statement&) = delete;
  ~Statement();

  int GetPrepareCode() const { return FPrepareCode; }
  const char* GetCursor() const { return FCursor.c_str(); }

  /// Each column as "name type length", and "?" when it may be NULL.
  std::vector<std::string> Describe(esql::Describe kind = esql::Describe::Output);
  /// Each host variable as "name in", "name out" or "name inout".
  std::vector<std::string> DescribeInputs();
  /// Gives the outputs.
  std::string Execute(Hosts inputs = {});

  int Open(Hosts inputs = {}, std::uint16_t options = esql::CursorOption::Updatable);
  /// Lays out rows anew, by the open cursor's columns, and gives those.
  std::vector<std::string> DescribeCursor();
  /// Lays out rows as `row` has them, whatever the columns are.
  void SetRow(Hosts row) { FRow = std::move(row); }
  std::string Fetch(esql::FetchOp op, int offset, int rows = 1);
  std::string Row(int at) { return Fetch(esql::FetchOp::Absolute, at); }
  std::string Next() { return Fetch(esql::FetchOp::Relative, 1); }
  std::string Again() { return Fetch(esql::FetchOp::Relative, 0); }
  std::string Rest();
  int Lock();
  std::string GetData(int column);
  int Resume();

  int Update(Hosts values);
  /// Gives the inserted row.
  std::string Insert(Hosts values);
  int Delete();

  /// The room for a long value in a row or an output, with its terminator.
  static constexpr int kLongRoom = 65;
  esql::StatementNumber number = 0;

 private:
  std::vector<std::string> LayOut(const std::function<int(esql::Tsqlda*)>& describe);
  std::string RowsIn(const Descriptor& descriptor, int rows) const;

  Client& FClient;
  int FPrepareCode;
  std::string FCursor;
  Hosts FRow;
};

/// A test with a connection to a new database.
class SqlTest : public ::testing::Test {
 protected:
  SqlTest() { client.Open(); }

  /// Runs and commits each; throws on failure.
  void Given(std::initializer_list<std::string> statements);
  /// All rows, or the first failure.
  std::string Select(const std::string& sql, Hosts inputs = {});
  /// The code of the prepare, or else that of the execution.
  int Execute(const std::string& sql, Hosts inputs = {});

  Client client;
};

}  // namespace test
