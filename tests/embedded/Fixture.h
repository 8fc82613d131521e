#pragma once

/// Drives the embedded database as any caller does: loaded by its file name, through its entry points alone.

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "embedded/Error.h"
#include "platform/esql/EntryPoints.h"
#include "tests/support/Process.h"
#include "tests/support/Testing.h"

/// The library's entry point of that name, with its type.
#define ENTRY(name) reinterpret_cast<decltype(&esql::name)>(test::FindEntryPoint(#name))

namespace test {

namespace Code = embedded::Code;

void* FindEntryPoint(const char* name);

/// Makes an empty file in the test's folder, which is a new database, and gives its path.
std::string NewDatabase(const std::string& name = "test.db");

/// A descriptor of one entry with a data area of `length` bytes.
class SingleEntry {
 public:
  SingleEntry(std::int16_t type, int length);

  esql::Tsqlda* Get() const { return FSqlda.get(); }
  char* GetData() const { return static_cast<char*>(FSqlda->Entries()[0].sqldata); }

 private:
  std::unique_ptr<esql::Tsqlda, void (*)(esql::Tsqlda*)> FSqlda;
};

/// An initialised SQLCA. Every function that gives a number gives the call's SQLCODE.
class Client {
 public:
  Client();
  Client(const Client&) = delete;
  ~Client();

  /// `Call(ENTRY(dbpp_commit), nullptr)`
  template <class Result, class... Parameters>
  int Call(Result (*entryPoint)(esql::Tsqlca*, Parameters...),
           std::type_identity_t<Parameters>... arguments) {
    entryPoint(&sqlca, arguments...);
    return sqlca.sqlcode;
  }

  template <class Function>
  void Register(esql::Callback kind, std::type_identity_t<Function> callback) {
    ENTRY(db_register_a_callback)(&sqlca, kind, reinterpret_cast<esql::AnyCallback>(callback));
  }

  int StartEngine(const std::string& params) { return Call(ENTRY(db_start_engine), params.c_str()); }
  int Connect(const std::string& params) { return Call(ENTRY(db_string_connect), params.c_str()); }
  int Execute(const std::string& sql) { return Call(ENTRY(dbpp_execute_imm), sql.c_str(), 2); }
  int Commit() { return Call(ENTRY(dbpp_commit), nullptr); }
  int Rollback() { return Call(ENTRY(dbpp_rollback), nullptr); }
  int SetOption(const char* name, const std::string& value);

  /// Starts test.db in the test's folder, which it makes when it is missing, and connects. Throws on failure.
  void Open(const std::string& login = "uid=dba;pwd=secret");

  /// Runs `action` in another thread as soon as the library reports that a request of this client takes long.
  [[nodiscard]] std::jthread OnceWaiting(std::function<void()> action);

  /// The last call's message and count.
  std::string GetMessage();
  int GetCount() const { return sqlca.sqlerrd[esql::kCount]; }

  esql::Tsqlca sqlca{};
};

}  // namespace test
