#pragma once

#include <string>
#include <string_view>

#include "asa/AsaSession.h"
#include "dbexpress/Object.h"

namespace kestrune {

/// A host's connection: one session, whose every failure raises and so becomes a message.
class TSQLConnectionZEL final : public TInterfacedObject<TSQLConnectionZEL, dbx::ISQLConnection> {
 public:
  explicit TSQLConnectionZEL(std::string vendorLib);

  /// Refuses while connected, leaving the connection as it is.
  dbx::SQLResult connect(const char* serverName, const char* userName,
                         const char* password) noexcept override;
  dbx::SQLResult disconnect() noexcept override;
  dbx::SQLResult getSQLCommand(dbx::ISQLCommand*& command) noexcept override;
  dbx::SQLResult getSQLMetaData(dbx::ISQLMetaData*& metaData) noexcept override;
  dbx::SQLResult SetOption(dbx::Integer option, dbx::LongInt value) noexcept override;
  dbx::SQLResult GetOption(dbx::Integer option, void* value, dbx::SmallInt maxLength,
                           dbx::SmallInt& length) noexcept override;
  dbx::SQLResult beginTransaction(dbx::LongInt) noexcept override;
  dbx::SQLResult commit(dbx::LongInt) noexcept override;
  dbx::SQLResult rollback(dbx::LongInt) noexcept override;
  dbx::SQLResult getErrorMessage(char* text) noexcept override { return FErrors.Take(text); }
  dbx::SQLResult getErrorMessageLen(dbx::SmallInt& length) noexcept override {
    return AnnounceErrors(FErrors, length);
  }

  TAsaSession& GetSession() { return FSession; }
  /// Passes a line to the host's trace callback, if it has set one.
  void Trace(std::string_view message) const;
  /// Traces that the host asks for the length of `errors`, and gives it.
  dbx::SQLResult AnnounceErrors(TErrorList& errors, dbx::SmallInt& length) const noexcept;
  /// For a command released over a cursor whose commit failed: the next `disconnect` answers 256 with the
  /// message, since the release itself can't.
  void KeepReleaseFailure(std::string_view message) noexcept;

 private:
  void Configure(const std::string& serverName);
  dbx::SQLResult Traced(std::string_view message, void (TVeluneSession::*action)()) noexcept;

  std::string FVendorLib;
  TAsaSession FSession;
  dbx::Integer FBlobSize = 0;
  dbx::TraceCallback FCallBack = nullptr;
  dbx::Integer FCallBackInfo = 0;
  std::string FQualifiedName;
  std::string FReleaseFailure;
  TErrorList FErrors;
};

}  // namespace kestrune
