#pragma once

/// A small dbExpress host for the tests. It sees the driver through its interfaces alone.

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dbx/Interfaces.h"
#include "tests/support/Testing.h"

namespace test {

using namespace dbx;
using Lines = std::vector<std::string>;

/// The driver library's function; the library stays loaded.
inline GetDriverFunction LoadDriver() {
  void* library = dlopen(KESTRUNE_LIB_DIR "/libdbexpzel.so", RTLD_NOW);
  if (!library) throw std::runtime_error(dlerror());
  return reinterpret_cast<GetDriverFunction>(dlsym(library, "getSQLDriverZEL"));
}

/// Takes an object's messages, into a buffer of just the size that it announces.
std::string TakeError(auto& object) {
  SmallInt length = 0;
  object.getErrorMessageLen(length);
  std::vector<char> text(length + 1, 'x');
  object.getErrorMessage(text.data());
  return text.data();
}

/// Throws the object's messages unless `result` is success.
void Require(SQLResult result, auto& object) {
  if (result != kSuccess)
    throw std::runtime_error("result " + std::to_string(result) + ": " + TakeError(object));
}

inline std::string Show(const TSQLTimeStamp& t) {
  std::ostringstream text;
  text << t.Year << '-' << t.Month << '-' << t.Day << ' ' << t.Hour << ':' << t.Minute << ':' << t.Second
       << '.' << t.Fractions;
  return text.str();
}

/// A column of the current row as text, read by the getter of its type into a buffer of just its size.
inline std::string Read(ISQLCursor& cursor, Word column) {
  Word type = 0;
  Word subType = 0;
  LongWord length = 0;
  Flag blank = kFalse;
  Require(cursor.getColumnType(column, type, subType), cursor);
  Require(cursor.getColumnLength(column, length), cursor);
  if (type == fldBLOB) Require(cursor.getBlobSize(column, length, blank), cursor);

  std::ostringstream text;
  std::vector<char> bytes(length);
  const auto get = [&](auto getter, auto value) {
    Require((cursor.*getter)(column, &value, blank), cursor);
    return value;
  };
  switch (type) {
    case fldINT32: text << get(&ISQLCursor::getLong, Integer{}); break;
    case fldBOOL: text << get(&ISQLCursor::getShort, Word{0xFFFF}); break;
    case fldFLOAT: text << get(&ISQLCursor::getDouble, 0.0); break;
    case fldDATE: text << get(&ISQLCursor::getDate, Integer{}); break;
    case fldTIME: text << get(&ISQLCursor::getTime, Integer{}); break;
    case fldDATETIME: text << Show(get(&ISQLCursor::getTimeStamp, TSQLTimeStamp{})); break;
    case fldZSTRING:
      if (const SQLResult result = cursor.getString(column, bytes.data(), blank))
        return "#" + std::to_string(result);
      text << bytes.data();
      break;
    case fldVARBYTES: {
      Require(cursor.getBytes(column, bytes.data(), blank), cursor);
      Word counted = 0;
      std::memcpy(&counted, bytes.data(), sizeof counted);
      text << std::string_view(bytes.data() + sizeof counted, std::min<std::size_t>(counted, length - 2));
      break;
    }
    default:
      Require(cursor.getBlob(column, bytes.data(), blank, length), cursor);
      text << std::string_view(bytes.data(), bytes.size());
  }
  return blank ? "null" : text.str();
}

/// The remaining rows, each as its columns joined by "|"; by default all columns.
inline Lines ReadRows(ISQLCursor& cursor, std::vector<Word> columns = {}) {
  Word count = 0;
  cursor.getColumnCount(count);
  if (columns.empty())
    for (Word column = 1; column <= count; ++column) columns.push_back(column);
  Lines rows;
  for (SQLResult result; (result = cursor.next()) != kEndOfData;) {
    Require(result, cursor);
    std::string row;
    for (const Word column : columns) row += "|" + Read(cursor, column);
    rows.push_back(row.substr(1));
  }
  return rows;
}

/// A connection and a command on it.
struct Host {
  explicit Host(const char* vendorLib = "dblib7.dll", GetDriverFunction getDriver = LoadDriver()) {
    getDriver(vendorLib, nullptr, driver.Out());
    driver->getSQLConnection(connection.Out());
    connection->getSQLCommand(command.Out());
  }

  /// Starts the database `file` of the test's folder, which is made when it is missing.
  void Connect(const std::string& file = "shop.db", const std::string& more = "") {
    std::ofstream(PathOf(file), std::ios::app).flush();
    const std::string server = "servertype=server;dbf=" + PathOf(file) + ";" + more;
    Require(connection->connect(server.c_str(), "dba", "secret"), *connection);
  }

  Lines Query(const std::string& sql) {
    Require(command->executeImmediate(sql.c_str(), cursor.Out()), *command);
    return cursor ? ReadRows(*cursor) : Lines();
  }

  void Prepare(const std::string& sql, Word paramCount) {
    Require(command->prepare(sql.c_str(), paramCount), *command);
  }

  Lines Execute() {
    Require(command->execute(cursor.Out()), *command);
    return cursor ? ReadRows(*cursor) : Lines();
  }

  template <class T>
  SQLResult Set(Word number, Word type, const T& value, ParamType direction = ParamType::Input) {
    return command->setParameter(number, 0, direction, type, 0, 0, 0, sizeof value, &value, 0);
  }
  SQLResult SetBytes(Word number, Word type, Word subType, const std::string& bytes) {
    return command->setParameter(number, 0, ParamType::Input, type, subType, 0, 0, bytes.size(),
                                 bytes.c_str(), 0);
  }
  SQLResult SetNull(Word number, Word type, ParamType direction = ParamType::Input) {
    return command->setParameter(number, 0, direction, type, 0, 0, 0, 0, nullptr, 1);
  }

  Ref<ISQLDriver> driver;
  Ref<ISQLConnection> connection;
  Ref<ISQLCommand> command;
  Ref<ISQLCursor> cursor;
};

struct ConnectedHost : testing::Test, Host {
  ConnectedHost() { Connect(); }
};

}  // namespace test
