#pragma once

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "embedded/connection/Caller.h"
#include "embedded/connection/Connection.h"
#include "embedded/engine/Parameters.h"

namespace embedded {

/// The generation of the interface that this library speaks, and how it and its engines give their version.
inline constexpr std::uint16_t kInterfaceVersion = 13;
inline constexpr std::string_view kVersionText = "13.0.0";

/// Where every engine is: no network leads to it.
inline constexpr char kEngineAddress[] = "localhost";

/// What the library keeps for one SQLCA, from `db_init` to `db_fini`: its connection, and a hold on every
/// engine that it started or asked to start.
class Client {
 public:
  explicit Client(esql::Tsqlca& sqlca) : FCaller(sqlca) {}

  /// None when `sqlca` is not initialised.
  static Client* Of(const esql::Tsqlca* sqlca) {
    void* client = nullptr;
    if (sqlca) std::memcpy(&client, sqlca->library, sizeof client);
    return static_cast<Client*>(client);
  }

  Caller& GetCaller() { return FCaller; }

  /// Starts the database, too, when the parameters name a file.
  void StartEngine(const Parameters& parameters);
  void StartDatabase(const Parameters& parameters);

  /// Only a connection may stop, and only the owner of every database that stops: a database's own connection
  /// by its user, any other by its login. A database that nobody has logged in to yet is anyone's to stop.
  /// Without a connection they throw `EngineNotFound`, on which a caller connects and tries again.
  void StopEngine(const Parameters& parameters);
  void StopDatabase(const Parameters& parameters);

  /// Takes the place of any earlier connection.
  void Connect(const Parameters& parameters);

  /// Rolls back what is not committed. Leaving a database also lets go of its engine, so that the name is
  /// free for another file once nobody uses it.
  void Disconnect();

  /// Both throw when there is no connection, or when it has been dropped.
  const Attachment& GetAttachment() const {
    if (!FAttachment) throw Error(Code::NotConnected);
    if (FAttachment->IsDropped()) throw Error(Code::ConnectionTerminated);
    return *FAttachment;
  }
  Connection& GetConnection() {
    // Every request asks, so the answer when all is well comes first. A connection always has its attachment.
    if (FConnection && !FAttachment->IsDropped()) [[likely]]
      return *FConnection;
    ThrowUnconnected();
  }

  /// Throws `error`, or, when it only follows from a cancel or from a dropped connection, that.
  [[noreturn]] void ThrowCauseOf(const Error& error) const;

  /// Keeps the message of the exception being handled and gives its code. A dropped connection ends here.
  std::int32_t NoteFailure() noexcept;

  /// The last error's message outlasts later calls that succeed, since callers put saved codes back.
  const char* GetMessage(std::int32_t code) const;

 private:
  /// Why there is no connection to work in.
  [[noreturn]] void ThrowUnconnected() const;
  /// The connection's lock timeout, or the default one, cut short by a cancel.
  LockWait FolderWait();
  Parameters WithConnectedEngine(Parameters parameters) const;
  /// Gives the files of the databases that would stop.
  std::vector<std::string> RequireRightToStop(const Parameters& target, bool wholeEngine);
  static void RequireUnchanged(const std::vector<std::string>& checked, const std::vector<std::string>& now);
  void Hold(std::shared_ptr<Engine> engine);
  void LetGo(const Run& engine);
  void RollBackIfDropped();
  void CloseConnection() noexcept;

  Caller FCaller;
  std::vector<std::shared_ptr<Engine>> FEngines;
  std::optional<Attachment> FAttachment;
  std::unique_ptr<Connection> FConnection;  ///< None for the utility database.
  Login FLogin;                             ///< That of the connection, which vouches for stops.
  std::optional<Error> FLastError;
};

}  // namespace embedded
