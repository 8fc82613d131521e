#include "embedded/sql/Functions.h"

#include "embedded/sql/Tokens.h"
#include "embedded/values/Convert.h"
#include "embedded/values/SqliteValues.h"

namespace embedded {
namespace {

using Arguments = std::span<sqlite3_value*>;

/// SQLite keeps what was made of a constant argument for as long as the statement runs.
DataType TypeArgument(sqlite3_context* context, Arguments arguments, int index) {
  if (const void* known = sqlite3_get_auxdata(context, index)) return *static_cast<const DataType*>(known);
  const DataType type = DataType::Parse(ValueOf(arguments[index]).data);
  sqlite3_set_auxdata(context, index, new DataType(type),
                      [](void* kept) { delete static_cast<DataType*>(kept); });
  return type;
}

void Convert(sqlite3_context* context, Arguments arguments) {
  const std::string_view holder = arguments.size() > 2 ? ValueOf(arguments[2]).data : "";
  std::string buffer;
  ReturnValue(context, ToStored(ValueOf(arguments[0]), TypeArgument(context, arguments, 1), holder, buffer));
}

void Comparable(sqlite3_context* context, Arguments arguments) {
  std::string buffer;
  ReturnValue(context, ToComparable(ValueOf(arguments[0]), TypeArgument(context, arguments, 1), buffer));
}

double Approximately(const Value& number) {
  return number.kind == Value::Kind::Real ? number.real : static_cast<double>(number.integer);
}

void Plus(sqlite3_context* context, Arguments arguments) {
  Value a = ValueOf(arguments[0]);
  Value b = ValueOf(arguments[1]);
  if (a.IsNull() || b.IsNull()) return ReturnValue(context, {});
  if (!a.IsNumber() && !b.IsNumber()) {
    const std::string joined = std::string(a.data).append(b.data);
    return ReturnValue(context, a.IsText() && b.IsText() ? Value::OfText(joined) : Value::OfBytes(joined));
  }
  a = ToNumber(a);
  b = ToNumber(b);
  std::int64_t sum = 0;
  const bool exact = a.kind == Value::Kind::Integer && b.kind == a.kind &&
                     !__builtin_add_overflow(a.integer, b.integer, &sum);
  ReturnValue(context, exact ? Value::OfInteger(sum) : Value::OfReal(Approximately(a) + Approximately(b)));
}

void Digest(sqlite3_context* context, Arguments arguments) {
  constexpr std::uint64_t kLargePrime = 0x100000001B3;
  std::uint64_t digest = 0;
  for (sqlite3_value* argument : arguments) {
    const Value value = ValueOf(argument);
    const std::size_t hash = std::hash<std::string_view>()(
        value.IsNumber()
            ? std::string_view(reinterpret_cast<const char*>(&value.integer), sizeof value.integer)
            : value.data);
    digest = digest * kLargePrime + hash + static_cast<std::uint64_t>(value.kind);
  }
  sqlite3_result_int64(context, static_cast<std::int64_t>(digest));
}

template <auto function>
void Guarded(sqlite3_context* context, int count, sqlite3_value** arguments) noexcept {
  try {
    function(context, Arguments(arguments, count));
  } catch (const Error& error) {
    sqlite3_result_error(context, error.what(), -1);
    sqlite3_result_error_code(context, error.GetCode() == Code::TooLong ? SQLITE_TOOBIG : SQLITE_MISMATCH);
  } catch (const std::exception&) {
    sqlite3_result_error_nomem(context);
  }
}

}  // namespace

std::string ConversionArguments(const Column& target) {
  return ", " + Quote(target.type.ToString(), '\'') +
         (target.name.empty() ? "" : ", " + Quote(target.name, '\''));
}

void RegisterFunctions(SqliteDatabase& database) {
  const auto add = [&](const std::string& name, int arguments, auto function) {
    database.Check(sqlite3_create_function(database.Get(), name.c_str(), arguments,
                                           SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                           function, nullptr, nullptr));
  };
  add(kConvertFunction, 2, Guarded<Convert>);
  add(kConvertFunction, 3, Guarded<Convert>);
  add(kComparableFunction, 2, Guarded<Comparable>);
  add(kDigestFunction, -1, Guarded<Digest>);
  add(kPlusFunction, 2, Guarded<Plus>);
}

void RegisterUser(SqliteDatabase& database, std::string_view userName) {
  const auto user = [](sqlite3_context* context, int, sqlite3_value**) {
    const auto* name = static_cast<const std::string*>(sqlite3_user_data(context));
    sqlite3_result_text(context, name->data(), static_cast<int>(name->size()), SQLITE_STATIC);
  };
  // Its answer depends on the connection, so SQLite must keep it out of indexes, checks and generated
  // columns: what one user stored there, another would find missing.
  database.Check(sqlite3_create_function_v2(
      database.Get(), kUserFunction.c_str(), 0, SQLITE_UTF8 | SQLITE_INNOCUOUS, new std::string(userName),
      user, nullptr, nullptr, [](void* name) { delete static_cast<std::string*>(name); }));
}

}  // namespace embedded
