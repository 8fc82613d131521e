#pragma once

#include <cstring>
#include <memory>
#include <string>

#include "embedded/Caller.h"
#include "embedded/Connection.h"

namespace embedded {

/// What a call that did not fail leaves in the SQLCA: 0 or a warning, and its count.
struct Outcome {
  std::int32_t code = Code::Ok;
  std::int32_t count = 0;
};

/// What the library keeps for one SQLCA, from `db_init` to `db_fini`.
class Client {
 public:
  explicit Client(esql::Tsqlca& sqlca) : FCaller(sqlca) {}

  /// None when `sqlca` is not initialised.
  static Client* Of(const esql::Tsqlca* sqlca) {
    Client* client = nullptr;
    if (sqlca) std::memcpy(&client, sqlca->library, sizeof sqlca->library);
    return client;
  }

  Caller& GetCaller() { return FCaller; }

  /// Throws when there is none.
  Connection& GetConnection() {
    if (!FConnection) throw Error(Code::NotConnected);
    return *FConnection;
  }

  /// Keeps the message of the exception being handled, and gives its code.
  std::int32_t NoteFailure() noexcept;

 private:
  Caller FCaller;
  std::unique_ptr<Connection> FConnection;
  Error FLastError{Code::Ok};
};

}  // namespace embedded
