#include "dbexpress/Connection.h"

#include <algorithm>
#include <array>

#include "dbexpress/Command.h"
#include "dbexpress/HostValues.h"
#include "dbexpress/MetaData.h"
#include "dbexpress/ParamsParser.h"
#include "platform/rtl/FileName.h"
#include "platform/rtl/Scope.h"

namespace kestrune {
namespace {

using namespace dbx;

/// By `dbx::Isolation`; the position after the last stands for any other level.
constexpr std::array kIsolations{atReadCommitted, atReapeatableRead, atReadUncommitted};

TAsaTransIsolation IsolationOf(LongInt level) {
  return level >= 0 && level < kOtherIsolation ? kIsolations[level] : atUnchanged;
}

Integer LevelOf(TAsaTransIsolation isolation) {
  return static_cast<Integer>(std::ranges::find(kIsolations, isolation) - kIsolations.begin());
}

}  // namespace

TSQLConnectionZEL::TSQLConnectionZEL(std::string vendorLib) : FVendorLib(std::move(vendorLib)) {
  FSession.SetWantExceptions(true);
}

void TSQLConnectionZEL::Trace(std::string_view message) const {
  if (!FCallBack) return;
  TraceRecord record{.ClientData = FCallBackInfo};
  win::ToAnsi(message).copy(record.Text, sizeof record.Text);
  FCallBack(kTraceCallType, &record);
}

SQLResult TSQLConnectionZEL::AnnounceErrors(TErrorList& errors, SmallInt& length) const noexcept {
  errors.Guard([this] { Trace("ZEL - Error"); });
  return errors.GetLength(length);
}

SQLResult TSQLConnectionZEL::connect(const char* serverName, const char* userName,
                                     const char* password) noexcept {
  return FErrors.Guard([&] {
    Trace("ZEL - Connect");
    // Connecting anew would first end this connection, and with it the work that it has not committed.
    if (FSession.GetConnected())
      throw EAsaException("The connection is open already: disconnect it before connecting again");
    FSession.SetLibraryFile(vcl::ExtractFileName(FVendorLib));
    FSession.SetLibraryPath(vcl::ExtractFilePath(FVendorLib));
    Configure(ReadHostText(serverName));
    FSession.SetLoginUser(ReadHostText(userName));
    FSession.SetLoginPassword(ReadHostText(password));
    // To the host a failed connect is none, and its next one must not take over a half-made connection.
    vcl::ScopeExit close([this] { FSession.Close(); });
    FSession.Open();
    close.Dismiss();
  });
}

/// `serverName` is the name of both an engine and its database, or else a connect string.
void TSQLConnectionZEL::Configure(const std::string& serverName) {
  // A plain name, which may hold a quote, is no connect string.
  const std::string plainName = serverName.find('=') == std::string::npos ? serverName : "";
  const TSQLConnectionParamsParser parser(plainName.empty() ? serverName : "");
  FSession.SetCommitOnDisconnect(parser.GetCommitOnDisconnect(true));
  FSession.SetOEMConvert(parser.GetOEMConvert(false));
  FSession.SetTrimBlanks(parser.GetTrimBlanks(false));

  const bool startsEngine = parser.GetServerType(stClient) != stClient;
  FSession.SetServerType(startsEngine ? stWorkgroup : stClient);
  FSession.SetWantRowCounts(parser.GetWantRowCounts(false));
  FSession.SetServerParams(startsEngine ? parser.GetClientParams() : "");
  FSession.SetClientParams(startsEngine ? "" : parser.GetClientParams());

  // The start parameters are no part of the connect, which would then reach whichever database is running.
  FSession.SetLoginEngineName(startsEngine ? parser.GetValue("eng") : plainName);
  FSession.SetLoginDatabase(startsEngine ? parser.GetValue("dbf") : plainName);
  FSession.SetDatabaseName(startsEngine ? parser.GetValue("dbn") : "");
}

SQLResult TSQLConnectionZEL::Traced(std::string_view message, void (TVeluneSession::*action)()) noexcept {
  return FErrors.Guard([&] {
    Trace(message);
    (FSession.*action)();
  });
}

SQLResult TSQLConnectionZEL::disconnect() noexcept {
  return FErrors.Guard([this] {
    Trace("ZEL - Disconnect");
    // Closing never raises, but records a commit that lost changes, its own or that of a command's cursor.
    FSession.SetLastErrorCode(0);
    FSession.Close();
    std::string failures = std::exchange(FReleaseFailure, {});
    const int code = FSession.GetLastErrorCode();
    if (code < 0) failures += (failures.empty() ? "" : "\r\n") + FSession.GetLastError();
    if (!failures.empty()) throw EAsaException(failures, code);
  });
}

void TSQLConnectionZEL::KeepReleaseFailure(std::string_view message) noexcept {
  try {
    if (!FReleaseFailure.empty()) FReleaseFailure += "\r\n";
    FReleaseFailure += message;
  } catch (const std::bad_alloc&) {
    // The result code has to speak for itself.
  }
}

SQLResult TSQLConnectionZEL::beginTransaction(LongInt) noexcept {
  return Traced("ZEL - StartTransaction", &TVeluneSession::StartTransaction);
}

SQLResult TSQLConnectionZEL::commit(LongInt) noexcept {
  return Traced("ZEL - Commit", &TVeluneSession::Commit);
}

SQLResult TSQLConnectionZEL::rollback(LongInt) noexcept {
  return Traced("ZEL - Rollback", &TVeluneSession::Rollback);
}

SQLResult TSQLConnectionZEL::getSQLCommand(ISQLCommand*& command) noexcept {
  return FErrors.Guard([&] {
    TSQLCommandZEL::HandOut(command, *this);
    return command->SetOption(eCommBlobSize, FBlobSize);
  });
}

SQLResult TSQLConnectionZEL::getSQLMetaData(ISQLMetaData*& metaData) noexcept {
  return FErrors.Guard([&] { TSQLMetaDataZEL::HandOut(metaData, *this); });
}

SQLResult TSQLConnectionZEL::SetOption(Integer option, LongInt value) noexcept {
  return FErrors.Guard([&] {
    switch (option) {
      case eConnAutoCommit: FSession.SetAutoCommit(value != 0); break;
      case eConnBlobSize: FBlobSize = static_cast<Integer>(value); break;
      case eConnTxnIsoLevel: FSession.SetTransIsolation(IsolationOf(value)); break;
      case eConnCallBack: FCallBack = reinterpret_cast<TraceCallback>(value); break;
      case eConnCallBackInfo: FCallBackInfo = static_cast<Integer>(value); break;
      case eConnTrimChar: FSession.SetTrimBlanks(value != 0); break;
      case eConnQualifiedName: FQualifiedName = ReadHostText(reinterpret_cast<const char*>(value)); break;
      case eConnCatalogName:
      case eConnSchemaName:
      case eConnObjectName: break;
      default: return kNotSupported;
    }
    return kSuccess;
  });
}

SQLResult TSQLConnectionZEL::GetOption(Integer option, void* value, SmallInt maxLength,
                                       SmallInt& length) noexcept {
  const auto writeText = [&](std::string_view text) {
    length = WriteHostText(value, win::ToAnsi(text).substr(0, std::max<SmallInt>(maxLength, 0)));
  };
  return FErrors.Guard([&] {
    switch (option) {
      case eConnAutoCommit: WriteHost<std::uint8_t>(value, FSession.GetAutoCommit()); break;
      case eConnBlockingMode: WriteHost<std::uint8_t>(value, 0); break;
      case eConnBlobSize: WriteHost(value, FBlobSize); break;
      case eConnTxnIsoLevel: WriteHost(value, LevelOf(FSession.GetTransIsolation())); break;
      case eConnHandle:
        length = sizeof(void*);
        if (maxLength < length) throw EAsaException("The buffer is too short for the connection handle");
        WriteHost(value, FSession.GetHandle());
        break;
      case eConnServerVersion: writeText(FSession.GetConnected() ? FSession.GetLibraryVersion() : ""); break;
      case eConnQualifiedName:
      case eConnObjectName:
      case eConnQuotedObjectName: writeText(FQualifiedName); break;
      case eConnCatalogName:
      case eConnSchemaName: writeText(""); break;
      default: return kNotSupported;
    }
    return kSuccess;
  });
}

}  // namespace kestrune
