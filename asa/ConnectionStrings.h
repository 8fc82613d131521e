#pragma once

#include <string>

#include "platform/windows/CodePage.h"

namespace kestrune {

class TAsaSession;

/// The parameter strings that the client library takes, made from a session's settings as they are now.
class TAsaConnectionStrings {
 public:
  /// Raises, through the session, for a setting that would add parameters or not arrive as it is.
  explicit TAsaConnectionStrings(TAsaSession& session);

  win::AnsiString GetEngineParam() const { return Join({FEngine}); }
  win::AnsiString GetConnectDatabaseParams() const {
    return Join({FEngine, FClient, FName, FUser, FPassword});
  }
  win::AnsiString GetConnectEngineParams() const { return Join({FEngine, FClient}); }
  win::AnsiString GetStartEngineParams(bool withDatabase) const {
    return withDatabase ? Join({FServer, FEngine, FFile, FName}) : Join({FServer, FEngine});
  }
  win::AnsiString GetStartDatabaseParams() const { return Join({FEngine, FFile, FName}); }
  win::AnsiString GetStartRemoteParams() const { return Join({FEngine, FClient, FFile, FName}); }
  win::AnsiString GetStopRemoteParams() const { return Join({FEngine, FClient, FBareFile, FName}); }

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
