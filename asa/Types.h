#pragma once

/// The enumerations and event types of the SQL Anywhere session.

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/rtl/Object.h"

namespace kestrune {

/// How a session reaches its database engine.
enum TAsaServerType {
  stClient,     ///< Connects to an engine that is running.
  stServer,     ///< Starts the engine and the database first.
  stWorkgroup,  ///< Connects, and starts them when they don't answer.
};
std::span<const std::string_view> EnumNames(TAsaServerType);

/// Form files store `atReapeatableRead` in this spelling.
enum TAsaTransIsolation {
  atUnchanged,
  atReadUncommitted,
  atReadCommitted,
  atReapeatableRead,
  atSerializable
};
std::span<const std::string_view> EnumNames(TAsaTransIsolation);

/// The "Full" types copy the database files and the transaction log; the others deal with the log alone.
enum TBackupType {
  btFull,
  btFullRenameLog,       ///< The server renames its log and starts a new one.
  btRenameLog,           ///< The same; nothing is copied.
  btFullRenameLocalLog,  ///< The log's copy takes the new name, too.
  btRenameLocalLog,
  btFullRestartLog,  ///< The server's renamed log is deleted.
  btRestartLog,      ///< The same; nothing is copied.
};

enum TServerMessageType { smtUnknown, smtInfo, smtWarning, smtAction, smtStatus };
enum TAsaConnectionInfo { ciEngineVersion, ciEngineName, ciDatabaseName };
enum TAsaPropertyType { ptServerAddress, ptDbLibVersion };

/// `currPage` counts from 1.
using TBackupEvent = std::function<void(vcl::TObject* sender, const std::string& backupFile, int currPage,
                                        int numOfPages, bool& abortBackup)>;
using TServerWaitEvent = std::function<void(vcl::TObject* sender, bool& abortRequest)>;
using TServerMessageEvent = std::function<void(vcl::TObject* sender, TServerMessageType messageType,
                                               int messageCode, const std::string& msg)>;
using TDebugMessageEvent = std::function<void(vcl::TObject* sender, const std::string& msg)>;
using TLocateServersEvent =
    std::function<void(vcl::TObject* sender, const std::string& serverName, const std::string& serverAddress,
                       int serverPort, bool& abortLocate)>;

}  // namespace kestrune
