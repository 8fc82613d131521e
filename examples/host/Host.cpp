/// A dbExpress host. It links nothing of Kestrune: it loads the driver by file name, runs a query and prints
/// it.
///
///     host DRIVER DATABASE USER PASSWORD SQL

#include <dlfcn.h>

#include <iostream>
#include <stdexcept>
#include <string>

#include "platform/dbx/Interfaces.h"

namespace {

/// Turns a failed call into an exception with the object's message.
void Check(dbx::SQLResult result, auto& object) {
  // Success costs no further call. On failure the object is asked for the message's length first,
  // so that the buffer is large enough when the text is copied into it.
  if (result == dbx::kSuccess) return;
  dbx::SmallInt length = 0;
  object->getErrorMessageLen(length);
  std::string message(length, '\0');
  object->getErrorMessage(message.data());
  throw std::runtime_error("Result " + std::to_string(result) + ". " + message);
}

// Asks for the column's type and then calls the getter that fits it. A NULL sets the blank flag
// and prints nothing, so its place between the tabs stays empty.
void PrintValue(dbx::Ref<dbx::ISQLCursor>& cursor, dbx::Word column) {
  dbx::Word type = 0;
  dbx::Word subType = 0;
  dbx::LongWord length = 0;
  Check(cursor->getColumnType(column, type, subType), cursor);
  Check(cursor->getColumnLength(column, length), cursor);

  dbx::Flag blank = dbx::kFalse;
  if (type == dbx::fldZSTRING) {
    std::string text(length, '\0');
    Check(cursor->getString(column, text.data(), blank), cursor);
    // The buffer has the column's full length, and c_str() ends the output at the first zero byte,
    // so a shorter value prints without padding.
    if (!blank) std::cout << text.c_str();
  } else if (type == dbx::fldINT32) {
    dbx::Integer number = 0;
    Check(cursor->getLong(column, &number, blank), cursor);
    if (!blank) std::cout << number;
  } else if (type == dbx::fldFLOAT) {
    double number = 0;
    Check(cursor->getDouble(column, &number, blank), cursor);
    if (!blank) std::cout << number;
  } else {
    std::cout << "(type " << type << ')';
  }
}

void Query(const char* driverFile, const std::string& file, const char* user, const char* password,
           const char* sql) {
  void* library = dlopen(driverFile, RTLD_NOW);
  // The symbol is looked up only in a loaded library, so dlerror below describes whichever of the
  // two steps failed.
  void* entry = library ? dlsym(library, "getSQLDriverZEL") : nullptr;
  if (!entry) throw std::runtime_error(dlerror());

  // In this order, so that children are released before their parents.
  dbx::Ref<dbx::ISQLDriver> driver;
  dbx::Ref<dbx::ISQLConnection> connection;
  dbx::Ref<dbx::ISQLCommand> command;
  dbx::Ref<dbx::ISQLCursor> cursor;

  reinterpret_cast<dbx::GetDriverFunction>(entry)("dblib7.dll", nullptr, driver.Out());
  driver->getSQLConnection(connection.Out());
  // The joined string is a temporary that lives until connect returns.
  Check(connection->connect(("servertype=server;dbf=" + file).c_str(), user, password), connection);
  Check(connection->getSQLCommand(command.Out()), connection);
  Check(command->executeImmediate(sql, cursor.Out()), command);
  // A statement without a result set leaves the cursor empty, and there is nothing to print.
  if (!cursor) return;

  dbx::Word columns = 0;
  cursor->getColumnCount(columns);
  // The end of the data is a result code of its own, so it is tested before Check, which would
  // throw on it.
  for (dbx::SQLResult result; (result = cursor->next()) != dbx::kEndOfData;) {
    Check(result, cursor);
    // Columns count from 1. With three columns the separators are tab, tab and newline.
    for (dbx::Word column = 1; column <= columns; ++column) {
      PrintValue(cursor, column);
      std::cout << (column < columns ? '\t' : '\n');
    }
  }
}

}  // namespace

int main(int argc, char** argv) try {
  // Five arguments and the program's own name make six.
  if (argc != 6) throw std::runtime_error("Usage: host DRIVER /PATH/OF/DATABASE USER PASSWORD SQL");
  Query(argv[1], argv[2], argv[3], argv[4], argv[5]);
} catch (const std::exception& error) {
  std::cerr << error.what() << '\n';
  return 1;
}
