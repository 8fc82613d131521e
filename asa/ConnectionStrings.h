#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/windows/CodePage.h"

namespace kestrune {

class TAsaSession;

/// The parameter strings that the client library takes, made from a session's settings as they are now.
class TAsaConnectionStrings {
 public:
  /// Raises, through the session, for a setting that would add parameters or not arrive as it is, and for
  /// `ClientParams` or `ServerParams` that would run on into the parameters after them.
  explicit TAsaConnectionStrings(TAsaSession& session);

  win::AnsiString GetEngineParam() const { return Join({FEngine}); }
  win::AnsiString GetConnectDatabaseParams() const {
    return Join({FEngine, FClient, FName, FUser, FPassword});
  }
  /// With the login, since a library may let only a connection stop a database.
  win::AnsiString GetConnectEngineParams() const { return Join({FEngine, FClient, FUser, FPassword}); }
  win::AnsiString GetStartEngineParams(bool withDatabase) const {
    return withDatabase ? Join({FServer, FEngine, FFile, FName}) : Join({FServer, FEngine});
  }
  win::AnsiString GetStartDatabaseParams() const { return Join({FEngine, FFile, FName}); }
  win::AnsiString GetStartRemoteParams() const { return Join({FEngine, FClient, FFile, FName}); }
  win::AnsiString GetStopRemoteParams() const { return Join({FEngine, FClient, FBareFile, FName}); }

  /// Where the parameter at the start of `text` ends, as the client library reads it: at the first ";", or
  /// the end. The value of a key that a session writes itself (eng, dbf, dbn, uid, pwd) stands as it is; any
  /// other may hold ";" in quotes or brackets, which don't nest. None when such a quote or bracket is not
  /// closed, as it would take the parameters that follow with it.
  static std::optional<std::size_t> EndOfParameter(std::string_view text);

 private:
  static win::AnsiString Join(std::initializer_list<std::string_view> pieces);

  // Each is empty when its setting is blank.
  std::string FEngine;
  std::string FFile;
  std::string FBareFile;  ///< Without its folder.
  std::string FName;
  std::string FUser;
  std::string FPassword;
  std::string FClient;
  std::string FServer;
};

}  // namespace kestrune
