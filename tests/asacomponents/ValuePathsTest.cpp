/// One value, whichever road writes it and whichever reads it: a statement's parameter and cursor, a
/// dataset's fields and parameters, a stored procedure's parameters, result set, outputs and return value,
/// and the driver's parameters, getters and outputs. Each road either gives back the very value or raises;
/// none changes it in silence.

#include <cfloat>
#include <climits>
#include <cstdio>
#include <map>

#include "asacomponents/ZelAsaDS.h"
#include "tests/dbexpress/Host.h"
#include "tests/support/Database.h"

namespace kestrune {
namespace {

using namespace dbx;
using vcl::Null;
using vcl::Variant;

/// A road cannot express the value at all, as the driver cannot a Greek text: nothing to compare.
struct Inexpressible {};

// Seventeen significant digits tell any two different doubles apart. The longest result has 24
// characters, so the buffer is large enough.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

/// The value whatever kind it is held in, so that the roads, whose kinds differ, can be compared.
std::string Canonical(const Variant& value) {
  // Null gets a bare word, while texts are put in quotes below, so a text that reads NULL cannot
  // pass for a null.
  if (value.IsNull()) return "NULL";
  // Flags are written as numbers, so that a road that gives a bit as the integer 1 agrees with one
  // that gives true.
  if (const auto* flag = value.GetIf<bool>()) return *flag ? "1" : "0";
  if (const auto* real = value.GetIf<double>()) return Number(*real);
  // Units counts ten-thousandths: -12345678 becomes -1234.5678 and prints like the double that was
  // written.
  if (const auto* money = value.GetIf<vcl::Currency>()) return Number(money->Units / 10000.0);
  // Whole milliseconds are compared, not the underlying fractions of a day, which could differ in
  // their last bits for the same moment.
  if (const auto* moment = value.GetIf<vcl::TDateTime>())
    return vcl::Format("%d ms", {vcl::TimeStampToMSecs(vcl::DateTimeToTimeStamp(*moment))});
  if (const auto* text = value.GetIf<std::string>()) return "'" + *text + "'";
  if (const auto* bytes = value.GetIf<vcl::TBytes>())
    return "x" + std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  // Integers of any width print alike. One that travelled as a double and lost digits does not:
  // 9007199254740993 would come back ending in 992.
  if (value.IsOrdinal()) return std::to_string(value.ToInt64());
  // The question mark keeps a kind not handled above from matching the text of a known one.
  return "?" + value.ToString();
}

// Shortens a value for messages; comparisons use the full text. A text of 8192 characters shows
// its first 40 bytes and then 8194, as the two quotes count too.
std::string Shown(const std::string& canonical) {
  return canonical.size() <= 40 ? canonical
                                : canonical.substr(0, 40) + vcl::Format("... (%d)", {canonical.size()});
}

// The count is of repeats, not bytes: 255 times é takes 510 bytes in UTF-8.
std::string Repeated(std::string_view text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

vcl::TBytes Bytes(std::initializer_list<int> values) {
  vcl::TBytes bytes;
  for (const int value : values) bytes.push_back(static_cast<std::byte>(value));
  return bytes;
}

// Each block of 256 bytes starts one higher than the last: index 0 holds 0, index 256 holds 1. A
// long value put together with a block missing, doubled or out of place therefore differs from the
// original, which a plain 0 to 255 cycle would hide.
vcl::TBytes Pattern(std::size_t size) {
  vcl::TBytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::byte>(i + i / 256);
  return bytes;
}

Variant At(const char* text) { return vcl::StrToDateTime(text); }

// The last member carries milliseconds, so 23:59:59.999 gets 999 there. FromHostStamp reads it the
// same way, and the two must stay in step.
TSQLTimeStamp HostStamp(vcl::TDateTime moment) {
  const auto [year, month, day] = vcl::DecodeDate(moment);
  const auto [hour, minute, second, msec] = vcl::DecodeTime(moment);
  return {static_cast<SmallInt>(year), static_cast<Word>(month),  static_cast<Word>(day),
          static_cast<Word>(hour),     static_cast<Word>(minute), static_cast<Word>(second),
          static_cast<LongWord>(msec)};
}

vcl::TDateTime FromHostStamp(const TSQLTimeStamp& stamp) {
  return vcl::ComposeDateTime(vcl::EncodeDate(stamp.Year, stamp.Month, stamp.Day),
                              vcl::EncodeTime(stamp.Hour, stamp.Minute, stamp.Second, stamp.Fractions));
}

/// Table `t(id, v)` of one column type, with procedures that put and get `v`, on one database that a session
/// and the driver share.
class ValuePaths : public testing::Test {
 public:
  ValuePaths() {
    db.Configure(session);
    session.Open();
    sql.SetSession(&session);
    sql.SetWantExceptions(true);
    // The driver connects to the same database file as the session, so that a value written on one
    // side can be read on the other.
    const std::string server = "servertype=server;dbf=" + db.File();
    test::Require(host.connection->connect(server.c_str(), test::Database::kUser, test::Database::kPassword),
                  *host.connection);
    test::Require(host.connection->getSQLCommand(host.command.Out()), *host.connection);
  }

  void Create(std::string_view type) {
    // Kept because the driver's writer and reader choose the host's type from this text.
    declared = type;
    // The first call finds no procedures to drop, so failures are tolerated here. Exceptions must
    // be on again afterwards, since the writers report a refused value by throwing.
    sql.SetWantExceptions(false);
    for (const char* name : {"put", "get_rows", "get_out", "get_value"})
      sql.Execute(vcl::Format("drop procedure %s", {name}));
    sql.SetWantExceptions(true);
    db.Run("drop table if exists t");
    // This object lives through all the types, so it lets go of its last statement before the
    // table is made anew with another column type.
    sql.Unprepare();
    // The column takes nulls because null is one of the values tested, and because two writers
    // first insert a row with just its id.
    db.Run(vcl::Format("create table t(id integer primary key, v %s null)", {type}));
    db.Run(vcl::Format("create procedure put(in i integer, in x %s) begin insert into t values (i, x); end",
                       {type}));
    db.Run(vcl::Format(
        "create procedure get_rows(in i integer) result(v %s) begin select v from t where id = i; end",
        {type}));
    db.Run(vcl::Format(
        "create procedure get_out(in i integer, out o %s) begin select v into o from t where id = i; end",
        {type}));
    db.Run(vcl::Format(
        "create function get_value(in i integer) returns %s begin return (select v from t where id = i); end",
        {type}));
  }

  // Matches any part of the declared type, so order matters to callers: timestamp also contains
  // time, and must be asked for first.
  bool Is(std::string_view part) const { return declared.find(part) != std::string::npos; }
  bool IsLong() const { return Is("long"); }

  // A null goes through Clear and not SetValue, as it does for parameters below.
  static void SetField(vcl::TField& field, const Variant& value) {
    if (value.IsNull())
      field.Clear();
    else
      field.SetValue(value);
  }
  static void SetParam(TVeluneParam& param, const Variant& value) {
    if (value.IsNull())
      param.Clear();
    else
      param.SetValue(value);
  }

  // The writers. Each puts `value` in the row `id`.

  void BySqlParameter(int id, const Variant& value) {
    sql.Execute("insert into t values (?, ?)", {id, value});
  }
  void BySqlAppend(int id, const Variant& value) {
    sql.OpenWrite("select * from t");
    sql.SetFieldValue("id", id);
    sql.SetFieldValue("v", value);
    // Append reports a refusal by its return value. It is turned into an exception so that the
    // test sees a failed write as it does on the other roads.
    if (!sql.Append()) throw std::runtime_error(sql.GetLastError());
    sql.Close();
  }
  void BySqlModify(int id, const Variant& value) {
    // The row exists with a null value before the change. If Modify then fails, that null stays
    // behind, which the test accepts as the mark of a refused write.
    sql.Execute("insert into t(id) values (?)", {id});
    sql.OpenWrite("select * from t where id = ?", {id});
    sql.SetFieldValue("v", value);
    if (!sql.Modify()) throw std::runtime_error(sql.GetLastError());
    sql.Close();
  }
  void ByFieldAppend(int id, const Variant& value) {
    TAsaDataset ds;
    ds.SetSession(&session);
    ds.GetSQL().SetText("select * from t");
    // Must be set before the dataset is opened, as the record is appended through it.
    ds.SetReadOnly(false);
    ds.Open();
    ds.Append();
    ds.FieldByName("id").SetAsInteger(id);
    SetField(ds.FieldByName("v"), value);
    ds.Post();
  }
  void ByFieldEdit(int id, const Variant& value) {
    // As in BySqlModify, a row with a null value is there first, and stays if the edit is refused.
    sql.Execute("insert into t(id) values (?)", {id});
    TAsaDataset ds;
    ds.SetSession(&session);
    ds.GetSQL().SetText("select * from t where id = :id");
    ds.ParamByName("id").SetAsInteger(id);
    ds.SetReadOnly(false);
    ds.Open();
    ds.Edit();
    SetField(ds.FieldByName("v"), value);
    ds.Post();
  }
  void ByDatasetParameter(int id, const Variant& value) {
    TAsaDataset ds;
    ds.SetSession(&session);
    // Setting the text is what creates the parameters id and v that the next lines look up.
    ds.GetSQL().SetText("insert into t values (:id, :v)");
    ds.ParamByName("id").SetAsInteger(id);
    SetParam(ds.ParamByName("v"), value);
    ds.ExecSQL();
  }
  void ByProcedureParameter(int id, const Variant& value) {
    TAsaStoredProc proc;
    proc.SetSession(&session);
    proc.SetStoredProcName("put");
    // Preparing fetches the parameters i and x from the server; before that there would be nothing
    // to set by name.
    proc.Prepare();
    proc.ParamByName("i").SetAsInteger(id);
    SetParam(proc.ParamByName("x"), value);
    proc.ExecProc();
  }
  /// In the host's form of each type. A host's buffer may hold more than the length that it gives.
  void ByDriverParameter(int id, const Variant& value) {
    host.Prepare("insert into t values (?, ?)", 2);
    host.Set(1, fldINT32, Integer{id});
    const auto bytes = [&](Word type, Word subType, std::string_view data) {
      // The extra characters lie beyond the length that is passed. A driver that went by anything
      // but that length would store them, and the value read back would be too long.
      const std::string buffer = std::string(data) + "more";
      return host.command->setParameter(2, 0, ParamType::Input, type, subType, 0, 0, data.size(),
                                        buffer.data(), 0);
    };
    SQLResult result = kSuccess;
    if (value.IsNull()) {
      // The null is always declared as an integer, whatever the column's type, so the driver has
      // to accept that mismatch.
      result = host.SetNull(2, fldINT32);
    } else if (const auto* flag = value.GetIf<bool>()) {
      result = host.Set(2, fldBOOL, Word{*flag});
    } else if (const auto* integer = value.GetIf<std::int32_t>()) {
      result = host.Set(2, fldINT32, *integer);
    } else if (const auto* large = value.GetIf<std::int64_t>()) {
      result = host.Set(2, fldINT64, *large);
    } else if (const auto* real = value.GetIf<double>()) {
      result = host.Set(2, fldFLOAT, *real);
    } else if (const auto* moment = value.GetIf<vcl::TDateTime>()) {
      // Splits the moment into a day number and the milliseconds since midnight, which are what
      // the date and time types below take. Timestamp is asked for before them because its name
      // contains time.
      const vcl::TTimeStamp stamp = vcl::DateTimeToTimeStamp(*moment);
      if (Is("timestamp"))
        result = host.Set(2, fldDATETIME, HostStamp(*moment));
      else if (Is("date"))
        result = host.Set(2, fldDATE, Integer{stamp.Date});
      else
        result = host.Set(2, fldTIME, Integer{stamp.Time});
    } else if (const auto* text = value.GetIf<std::string>()) {
      // The driver takes texts in the ANSI code page, so one with characters outside it is skipped
      // and not counted as a failure.
      const std::optional<win::AnsiString> ansi = win::TryToAnsi(*text);
      if (!ansi) throw Inexpressible();
      const std::string_view data(ansi->data(), ansi->size());
      // A long text goes with an explicit length, so a zero character inside it, as in the five
      // bytes of ab, zero, cd, can travel. A short one ends at its first zero, and its length
      // counts the terminator.
      if (IsLong())
        result = bytes(fldBLOB, fldstMEMO, data);
      else if (data.find('\0') != std::string_view::npos)
        throw Inexpressible();  // The host's text ends at its zero character.
      else
        result = host.command->setParameter(2, 0, ParamType::Input, fldZSTRING, 0, 0, 0, data.size() + 1,
                                            ansi->c_str(), 0);
    } else if (const auto* binary = value.GetIf<vcl::TBytes>()) {
      const std::string_view data(reinterpret_cast<const char*>(binary->data()), binary->size());
      // On the way in, short binary data has no length in front of it. On the way out, the readers
      // below find the length in the first two bytes.
      result = IsLong() ? bytes(fldBLOB, fldstBINARY, data) : bytes(fldVARBYTES, 0, data);
    }
    // Checked before executing, so that a value refused while it is bound throws and no row is
    // written.
    test::Require(result, *host.command);
    host.Execute();
  }

  // The readers. Each gives the value of the row `id`.

  Variant FromSql(int id, int blobSize) {
    TAsaSQL query;
    query.SetSession(&session);
    query.SetWantExceptions(true);
    query.SetBlobSize(blobSize);
    // The marker is a text, so it turns into 'no row' with quotes in the canonical form and
    // matches none of the values tested.
    if (!query.OpenRead("select v from t where id = ?", {id})) return "no row";
    return query.IsFieldNull(0) ? Null : query.GetFieldValue(0);
  }
  // A separate overload and not a default argument, because the table of readers needs a member
  // function that takes just the id.
  Variant FromSql(int id) { return FromSql(id, 0); }
  // With 20 as the blob size, a short long value such as the five-byte text fits within it, while
  // those of tens of thousands of characters do not. Both cases are thus read.
  Variant FromSqlRow(int id) { return FromSql(id, 20); }
  Variant FromField(int id) {
    TAsaDataset ds;
    ds.SetSession(&session);
    ds.GetSQL().SetText("select v from t where id = :id");
    ds.ParamByName("id").SetAsInteger(id);
    ds.Open();
    return ds.GetEof() ? Variant("no row") : ds.FieldByName("v").GetValue();
  }
  /// A stored procedure, prepared with `id` as its input.
  std::unique_ptr<TAsaStoredProc> Procedure(const char* name, int id) {
    // Returned by pointer so that the caller keeps the procedure alive while it reads the result
    // set or output.
    auto proc = std::make_unique<TAsaStoredProc>();
    proc->SetSession(&session);
    proc->SetStoredProcName(name);
    proc->Prepare();
    proc->ParamByName("i").SetAsInteger(id);
    return proc;
  }
  Variant FromResultSet(int id) {
    const auto proc = Procedure("get_rows", id);
    proc->Open();
    return proc->GetEof() ? Variant("no row") : proc->GetField(0).GetValue();
  }
  Variant FromOutput(int id) {
    const auto proc = Procedure("get_out", id);
    proc->ExecProc();
    return proc->ParamByName("o").GetValue();
  }
  Variant FromReturnValue(int id) {
    const auto proc = Procedure("get_value", id);
    proc->ExecProc();
    // The return value is found under the function's own name.
    return proc->ParamByName("get_value").GetValue();
  }
  /// By the getter of the type that the cursor describes, into a buffer of the length that it gives.
  Variant FromDriverCursor(int id) {
    host.Prepare("select v from t where id = ?", 1);
    host.Set(1, fldINT32, Integer{id});
    test::Require(host.command->execute(host.cursor.Out()), *host.command);
    ISQLCursor& cursor = *host.cursor;
    if (cursor.next() != kSuccess) return "no row";
    Word type = 0;
    Word subType = 0;
    LongWord length = 0;
    Flag blank = kFalse;
    cursor.getColumnType(1, type, subType);
    cursor.getColumnLength(1, length);
    // The type of the second argument fixes both the buffer's size and the result's type. Every
    // getter also sets the shared null flag, which is looked at once, after the switch.
    const auto get = [&](auto getter, auto value) {
      test::Require((cursor.*getter)(1, &value, blank), cursor);
      return value;
    };
    Variant value;
    switch (type) {
      case fldINT32: value = get(&ISQLCursor::getLong, Integer{}); break;
      // The flag is fetched as a 16-bit number, and anything but zero is true.
      case fldBOOL: value = get(&ISQLCursor::getShort, Word{}) != 0; break;
      case fldFLOAT: value = get(&ISQLCursor::getDouble, 0.0); break;
      case fldDATE: value = vcl::TimeStampToDateTime({.Date = get(&ISQLCursor::getDate, Integer{})}); break;
      case fldTIME:
        // A time alone needs the day that counts as zero in a TDateTime; with another day it would
        // not equal the time that was written.
        value =
            vcl::TimeStampToDateTime({.Time = get(&ISQLCursor::getTime, Integer{}), .Date = vcl::DateDelta});
        break;
      case fldDATETIME: value = FromHostStamp(get(&ISQLCursor::getTimeStamp, TSQLTimeStamp{})); break;
      case fldZSTRING: {
        // The length given by the cursor must leave room for the terminator, since the text is
        // read up to its zero character.
        std::vector<char> text(length);
        test::Require(cursor.getString(1, text.data(), blank), cursor);
        value = win::FromAnsi(win::AnsiView(text.data()));
        break;
      }
      case fldVARBYTES: {
        std::vector<std::byte> bytes(length);
        test::Require(cursor.getBytes(1, bytes.data(), blank), cursor);
        // The first two bytes hold the actual length and the data follows. An empty value has a
        // zero there and gives no bytes.
        value = vcl::TBytes(bytes.begin() + 2, bytes.begin() + 2 + vcl::Load<Word>(bytes));
        break;
      }
      case fldBLOB: {
        // Replaces the column's length with the size of this very value, which then sizes the
        // buffer. For a null there is nothing to fetch.
        test::Require(cursor.getBlobSize(1, length, blank), cursor);
        std::vector<std::byte> bytes(length);
        if (!blank) test::Require(cursor.getBlob(1, bytes.data(), blank, length), cursor);
        // Text and binary long values share one field type, so the subtype decides whether to
        // convert from ANSI or to keep the bytes.
        if (subType == fldstMEMO)
          value = win::FromAnsi(win::AnsiView(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        else
          value = vcl::TBytes(bytes);
        break;
      }
      // A column type without a case counts as a refusal in the test, not as a wrong value.
      default: throw std::runtime_error("The driver has no field type for " + declared);
    }
    // For a null, whatever the switch made of the buffer is thrown away.
    return blank ? Variant(Null) : value;
  }
  /// In the host's form of the column's type, into a buffer that holds what it held before.
  Variant FromDriverOutput(int id) {
    // With this option the text to prepare is the procedure's bare name and not a statement.
    host.command->SetOption(eCommStoredProc, 1);
    host.Prepare("get_out", 2);
    host.Set(1, fldINT32, Integer{id});
    // The order of the questions matters, as the names contain one another: timestamp stands
    // before time. Long types fall under binary or char, unsigned bigint under bigint, and the
    // small integers end at the 32-bit default.
    const Word type = Is("bit")                                      ? fldBOOL
                      : Is("double") || Is("decimal") || Is("money") ? fldFLOAT
                      : Is("timestamp")                              ? fldDATETIME
                      : Is("date")                                   ? fldDATE
                      : Is("time")                                   ? fldTIME
                      : Is("binary")                                 ? fldVARBYTES
                      : Is("char")                                   ? fldZSTRING
                      : Is("bigint") || Is("unsigned int")           ? fldINT64
                                                                     : fldINT32;
    // Declares the output's type without giving it a value.
    host.SetNull(2, type, ParamType::Output);
    host.Execute();
    // Filled with nonzero bytes so that a missing terminator, or a number written in part, shows
    // up as a wrong value; a zeroed buffer would hide both.
    std::vector<std::byte> buffer(70'000, std::byte{0xFF});
    Integer isNull = 0;
    // The null flag must be checked first, since for a null the buffer may still hold its filling.
    test::Require(host.command->getParameter(2, 0, buffer.data(), buffer.size(), isNull), *host.command);
    if (isNull) return Null;
    switch (type) {
      case fldBOOL: return vcl::Load<Word>(buffer) != 0;  // in 16 bits, as `getShort` gives it
      case fldFLOAT: return vcl::Load<double>(buffer);
      case fldDATETIME: return FromHostStamp(vcl::Load<TSQLTimeStamp>(buffer));
      case fldDATE: return vcl::TimeStampToDateTime({.Date = vcl::Load<Integer>(buffer)});
      case fldTIME:
        // Uses the same zero day as the cursor's reader, so that both give equal times.
        return vcl::TimeStampToDateTime({.Time = vcl::Load<Integer>(buffer), .Date = vcl::DateDelta});
      case fldVARBYTES: return vcl::TBytes(buffer.begin() + 2, buffer.begin() + 2 + vcl::Load<Word>(buffer));
      case fldZSTRING: return win::FromAnsi(win::AnsiView(reinterpret_cast<const char*>(buffer.data())));
      case fldINT64: return vcl::Load<std::int64_t>(buffer);
      default: return vcl::Load<Integer>(buffer);
    }
  }

  test::Database db;
  TAsaSession session;
  TAsaSQL sql;
  test::Host host;
  std::string declared;
};

TEST_F(ValuePaths, EveryRoadGivesBackTheValueThatAnyRoadWroteOrRaises) {
  // Values at the edges of their types that no road converts by design: times of day in whole seconds, as
  // the driver carries them, decimals within their scale, texts within their length, no empty long value.
  const std::pair<const char*, std::vector<Variant>> cases[] = {
      {"bit", {true, false}},
      {"tinyint", {255}},
      {"smallint", {-32768, 32767}},
      {"unsigned smallint", {65535}},
      {"integer", {INT_MIN, INT_MAX}},
      {"unsigned int", {4'294'967'295LL}},
      {"bigint", {LLONG_MIN, LLONG_MAX, (1LL << 53) + 1}},
      {"unsigned bigint", {LLONG_MAX}},
      {"double", {DBL_MAX, 4.9406564584124654e-324, -DBL_MIN, 0.1}},
      {"decimal(10,2)", {12345678.99}},
      {"money", {-1234.5678}},
      {"date", {At("0001-01-01"), At("9999-12-31"), At("1899-12-30")}},
      {"time", {At("00:00"), At("23:59:59")}},
      {"timestamp",
       {At("0001-01-01 00:00"), At("9999-12-31 23:59:59.999"), At("1899-12-30 06:00"),
        At("1899-12-29 18:00:00.001")}},
      {"varchar(8)", {"", "café €", "\u0081\u009d"}},
      {"varchar(255)", {Repeated("é", 255)}},
      {"varchar(8192)", {Repeated("x", 8192)}},
      {"varchar(32767)", {Repeated("x", 8193)}},
      {"nvarchar(8)", {"λόγος", Repeated("😀", 8)}},
      {"nvarchar(2048)", {Repeated("😀", 2048)}},
      {"long varchar", {Repeated("é", 40'000), std::string("ab\0cd", 5)}},
      {"long nvarchar", {Repeated("λ", 20'000), std::string("ab\0cd", 5)}},
      {"binary(4)", {Bytes({}), Bytes({1, 0, 0, 0})}},
      {"varbinary(32767)", {Pattern(32'765), Pattern(32'767)}},
      {"long binary", {Bytes({0, 0}), Pattern(70'000)}},
  };
  using Writer = void (ValuePaths::*)(int, const Variant&);
  using Reader = Variant (ValuePaths::*)(int);
  // Names key the shared table of counts, so they must differ from each other and from those of
  // the readers below.
  const std::pair<const char*, Writer> writers[] = {
      {"TAsaSQL parameter", &ValuePaths::BySqlParameter},
      {"TAsaSQL Append", &ValuePaths::BySqlAppend},
      {"TAsaSQL Modify", &ValuePaths::BySqlModify},
      {"field of an appended record", &ValuePaths::ByFieldAppend},
      {"field of an edited record", &ValuePaths::ByFieldEdit},
      {"dataset parameter", &ValuePaths::ByDatasetParameter},
      {"procedure parameter", &ValuePaths::ByProcedureParameter},
      {"driver parameter", &ValuePaths::ByDriverParameter},
  };
  const std::pair<const char*, Reader> readers[] = {
      {"TAsaSQL", &ValuePaths::FromSql},
      {"TAsaSQL with long values in the row", &ValuePaths::FromSqlRow},
      {"dataset field", &ValuePaths::FromField},
      {"procedure result set", &ValuePaths::FromResultSet},
      {"procedure output", &ValuePaths::FromOutput},
      {"function return value", &ValuePaths::FromReturnValue},
      {"driver cursor", &ValuePaths::FromDriverCursor},
      {"driver output", &ValuePaths::FromDriverOutput},
  };
  // How many values each road carried, so that none passes by refusing most of them.
  std::map<std::string, int> carried;
  int valueCount = 0;
  int writeCount = 0;
  // Each case is copied, as the list of values gets a null added while the table itself is
  // constant.
  for (auto [type, values] : cases) {
    // Builds the table anew for each type, which is why the ids can start from zero again.
    Create(type);
    values.emplace_back(Null);
    int id = 0;
    for (const Variant& value : values) {
      ++valueCount;
      const std::string wanted = Canonical(value);
      for (const auto& [writer, write] : writers) {
        SCOPED_TRACE(vcl::Format("%s %s by %s", {type, Shown(wanted), writer}));
        // Raised before the attempt, so that a refused write uses up its id as well. A row that it
        // left behind cannot then clash with the next writer's primary key.
        ++id;
        try {
          (this->*write)(id, value);
        } catch (const Inexpressible&) {
          // Nothing was executed, so there is no row to look at.
          continue;
        } catch (const std::exception&) {
          const std::string stored = Canonical(FromSql(id));
          // A refused write may leave no row, or the null row of the two writers that insert
          // first. Anything else means that a changed value was stored along with the error.
          EXPECT_TRUE(stored == "'no row'" || stored == "NULL") << "a failed write left " << Shown(stored);
          continue;
        }
        ++carried[writer];
        ++writeCount;
        // This read stands outside the try block below: once a write has succeeded, TAsaSQL must
        // be able to read the value and may not refuse it.
        EXPECT_EQ(Canonical(FromSql(id)), wanted) << "read by TAsaSQL";
        for (const auto& [reader, read] : readers) {
          std::string got;
          try {
            // A reader may refuse by throwing, but what it does return must match in full.
            got = Canonical((this->*read)(id));
          } catch (const std::exception&) {
            continue;  // A value that cannot travel this road is refused, as it should be.
          }
          EXPECT_TRUE(got == wanted) << "read by " << reader << ": " << Shown(got);
          ++carried[reader];
        }
      }
    }
  }
  // The 47 values and a null for each of the 25 types make 72, so a writer has to carry at least
  // 37 of them. Readers are measured against the successful writes instead. A road that carried
  // nothing has no entry yet; looking it up gives zero, and the check fails.
  for (const auto& [name, road] : writers) EXPECT_GT(2 * carried[name], valueCount) << name;
  for (const auto& [name, road] : readers) EXPECT_GT(2 * carried[name], writeCount) << name;
}

}  // namespace
}  // namespace kestrune
