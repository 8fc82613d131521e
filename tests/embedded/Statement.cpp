#include "tests/embedded/Statement.h"

#include <charconv>
#include <cstdio>

namespace test {
namespace {

namespace Type = esql::Type;

constexpr int kMostColumns = 40;
constexpr const char* kProgram = "TEST";

template <class T>
std::string BytesOf(const T& value) {
  return {reinterpret_cast<const char*>(&value), sizeof value};
}

template <class T>
T Load(const std::string& bytes) {
  T value;
  std::memcpy(&value, bytes.data(), sizeof value);
  return value;
}

std::string TextOf(const esql::Tsqldatetime& at) {
  char text[64];
  std::snprintf(text, sizeof text, "%d-%d-%d %d:%d:%d.%d", at.year, at.month + 1, at.day, at.hour, at.minute,
                at.second, at.microsecond);
  return text;
}

/// The room in which a described column is fetched.
Host RoomFor(const esql::Tsqlvar& column) {
  const auto room = [](std::int16_t type, int size) { return Host(type, std::string(size, '\0')); };
  const int textRoom = column.sqllen > 8192 ? Statement::kLongRoom : column.sqllen + 1;
  switch (column.sqltype & esql::kTypeMask) {
    case Type::Date:
    case Type::Time:
    case Type::Timestamp: return room(Type::DateTimeRecord, sizeof(esql::Tsqldatetime));
    case Type::Char:
    case Type::VarChar:
    case Type::LongVarChar:
    case Type::LongBinary: return room(Type::String, textRoom);
    case Type::NChar:
    case Type::NVarChar:
    case Type::LongNVarChar: return room(Type::NString, textRoom);
    case Type::Double:
    case Type::Float:
    case Type::Decimal: return 0.0;
    case Type::BigInt:
    case Type::UnsignedBigInt: return std::int64_t{0};
    case Type::UnsignedInt: return room(Type::UnsignedInt, 4);
    case Type::Bit: return room(Type::Bit, 1);
    case Type::Binary: return room(Type::Binary, column.sqllen + 2);
    default: return 0;
  }
}

}  // namespace

Host::Host(int value) : Host(Type::Int, BytesOf(value)) {}
Host::Host(std::int64_t value) : Host(Type::BigInt, BytesOf(value)) {}
Host::Host(double value) : Host(Type::Double, BytesOf(value)) {}
Host::Host(const esql::Tsqldatetime& value) : Host(Type::DateTimeRecord, BytesOf(value)) {}

Host Host::Bytes(const std::string& bytes) {
  return {Type::Binary, BytesOf<std::uint16_t>(bytes.size()) + bytes};
}

std::string Host::ToText() const {
  if (indicator == esql::kNullIndicator) return "NULL";
  char digits[32];
  switch (type) {
    case Type::Int: return std::to_string(Load<std::int32_t>(data));
    case Type::UnsignedInt: return std::to_string(Load<std::uint32_t>(data));
    case Type::BigInt: return std::to_string(Load<std::int64_t>(data));
    case Type::Bit: return std::to_string(data[0]);
    case Type::Double: return {digits, std::to_chars(digits, std::end(digits), Load<double>(data)).ptr};
    case Type::DateTimeRecord: return TextOf(Load<esql::Tsqldatetime>(data));
    case Type::Binary: return data.substr(2, Load<std::uint16_t>(data));
    default: return data.substr(0, data.find('\0')) + (indicator > 0 ? "+" + std::to_string(indicator) : "");
  }
}

Descriptor::Descriptor(Hosts values)
    : FValues(std::move(values)), FSqlda(ENTRY(alloc_sqlda_noind)(FValues.size()), ENTRY(free_sqlda_noind)) {
  FSqlda->sqld = FSqlda->sqln;
  auto value = FValues.begin();
  for (esql::Tsqlvar& entry : FSqlda->Entries()) {
    entry = {value->type, static_cast<std::int16_t>(value->data.size()),
             value->data.empty() ? nullptr : value->data.data(), &value->indicator};
    ++value;
  }
}

std::string Failed(int code) { return "code " + std::to_string(code); }

Statement::Statement(Client& client, const std::string& sql)
    : FClient(client),
      FPrepareCode(client.Call(ENTRY(dbpp_prepare_describe_12), nullptr, kProgram, &number, sql.c_str(),
                               nullptr, nullptr, 1, 0, 0)),
      FCursor("C-" + std::to_string(number)) {
  if (FPrepareCode == 0) Describe();
}

Statement::~Statement() {
  if (FPrepareCode == 0) FClient.Call(ENTRY(dbpp_dropstmt), nullptr, kProgram, &number);
}

std::vector<std::string> Statement::LayOut(const std::function<int(esql::Tsqlda*)>& describe) {
  const Descriptor descriptor{Hosts(kMostColumns)};
  if (const int code = describe(descriptor.Get())) return {Failed(code)};
  FRow.clear();
  std::vector<std::string> columns;
  for (const esql::Tsqlvar& column : descriptor.Get()->UsedEntries()) {
    FRow.push_back(RoomFor(column));
    columns.push_back(std::string(esql::TextOf(column.sqlname.data)) + " " +
                      std::to_string(column.sqltype & esql::kTypeMask) + " " + std::to_string(column.sqllen) +
                      (column.sqltype & esql::kNullable ? "?" : ""));
  }
  return columns;
}

std::vector<std::string> Statement::Describe(esql::Describe kind) {
  return LayOut([&](esql::Tsqlda* sqlda) {
    return FClient.Call(ENTRY(dbpp_describe), nullptr, kProgram, &number, sqlda, kind);
  });
}

std::vector<std::string> Statement::DescribeCursor() {
  return LayOut([&](esql::Tsqlda* sqlda) {
    return FClient.Call(ENTRY(dbpp_describe_cursor), GetCursor(), sqlda, esql::Describe::Output);
  });
}

std::vector<std::string> Statement::DescribeInputs() {
  const Descriptor descriptor{Hosts(kMostColumns)};
  EXPECT_EQ(
      FClient.Call(ENTRY(dbpp_describe), nullptr, kProgram, &number, descriptor.Get(), esql::Describe::Input),
      0);
  std::vector<std::string> inputs;
  for (const esql::Tsqlvar& input : descriptor.Get()->UsedEntries())
    inputs.push_back(std::string(esql::TextOf(input.sqlname.data)) + " " +
                     (input.GetIndicator() & esql::kArgumentIn ? "in" : "") +
                     (input.GetIndicator() & esql::kArgumentOut ? "out" : ""));
  return inputs;
}

std::string Statement::RowsIn(const Descriptor& descriptor, int rows) const {
  if (FClient.sqlca.sqlcode != 0) return Failed(FClient.sqlca.sqlcode);
  std::string text;
  for (std::size_t i = 0; i < rows * FRow.size(); ++i)
    text.append(i == 0 ? "" : i % FRow.size() == 0 ? ";" : ",").append(descriptor.GetValues()[i].ToText());
  return text;
}

std::string Statement::Execute(Hosts inputs) {
  const Descriptor outputs(FRow);
  FClient.Call(ENTRY(dbpp_execute_into), nullptr, kProgram, &number, Descriptor(std::move(inputs)).Get(),
               outputs.Get());
  return RowsIn(outputs, 1);
}

int Statement::Open(Hosts inputs, std::uint16_t options) {
  FClient.Call(ENTRY(dbpp_declare), GetCursor(), nullptr, kProgram, &number, options);
  return FClient.Call(ENTRY(dbpp_open), GetCursor(), nullptr, kProgram, &number,
                      Descriptor(std::move(inputs)).Get(), 0, 0, options);
}

std::string Statement::Fetch(esql::FetchOp op, int offset, int rows) {
  Hosts block;
  for (int i = 0; i < rows; ++i) block.insert(block.end(), FRow.begin(), FRow.end());
  const Descriptor descriptor(std::move(block));
  FClient.Call(ENTRY(dbpp_fetch_array), GetCursor(), op, offset, descriptor.Get(), nullptr,
               esql::FetchOption::None, rows);
  return RowsIn(descriptor, FClient.GetCount());
}

std::string Statement::Rest() {
  std::string rows;
  for (bool first = true;; first = false) {
    std::string block = Fetch(esql::FetchOp::Relative, 1, 7);
    if (FClient.sqlca.sqlcode != 0) return FClient.sqlca.sqlcode == Code::NoRow ? rows : block;
    rows.append(first ? "" : ";").append(block);
  }
}

int Statement::Lock() {
  return FClient.Call(ENTRY(dbpp_fetch), GetCursor(), esql::FetchOp::Relative, 0, nullptr, nullptr,
                      esql::FetchOption::Lock);
}

std::string Statement::GetData(int column) {
  const Descriptor piece({Host(Type::Binary, std::string(esql::kMaxEntryLength, '\0'))});
  for (std::string value;;) {
    const int code = FClient.Call(ENTRY(dbpp_get_data), GetCursor(), column, value.size(), piece.Get(), 0);
    if (code != 0 && code != Code::Truncated) return Failed(code);
    value += piece.GetValues()[0].ToText();
    if (code == 0) return value;
  }
}

int Statement::Resume() { return FClient.Call(ENTRY(dbpp_resume), GetCursor()); }

int Statement::Update(Hosts values) {
  return FClient.Call(ENTRY(dbpp_update), GetCursor(), Descriptor(std::move(values)).Get());
}

std::string Statement::Insert(Hosts values) {
  const Descriptor inserted(FRow);
  FClient.Call(ENTRY(dbpp_put_into), GetCursor(), Descriptor(std::move(values)).Get(), inserted.Get());
  return RowsIn(inserted, FClient.GetCount());
}

int Statement::Delete() { return FClient.Call(ENTRY(dbpp_delete), GetCursor(), nullptr, nullptr); }

void SqlTest::Given(std::initializer_list<std::string> statements) {
  for (const std::string& sql : statements)
    if (client.Execute(sql) != 0 || client.Commit() != 0)
      throw std::runtime_error(sql + ": " + client.GetMessage());
}

std::string SqlTest::Select(const std::string& sql, Hosts inputs) {
  Statement query(client, sql);
  const int code = query.GetPrepareCode() != 0 ? query.GetPrepareCode() : query.Open(std::move(inputs));
  return code != 0 ? Failed(code) : query.Rest();
}

int SqlTest::Execute(const std::string& sql, Hosts inputs) {
  Statement statement(client, sql);
  if (statement.GetPrepareCode() == 0) statement.Execute(std::move(inputs));
  return client.sqlca.sqlcode;
}

}  // namespace test
