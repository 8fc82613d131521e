/// The services that need no connection, and cancelling.

#include <optional>

#include "asa/AsaSession.h"
#include "asa/ConnectionStrings.h"
#include "core/Util.h"
#include "platform/rtl/Text.h"

namespace kestrune {
namespace {

constexpr int kPropertyLength = 30;

/// The value of "eng=", or the whole text when it has none.
std::string_view EngineNameIn(std::string_view params) {
  constexpr std::string_view kKey = "eng=";
  const std::size_t key = vcl::FindText(params, kKey);
  if (key == std::string_view::npos) return params;
  params.remove_prefix(key + kKey.size());
  return params.substr(0, params.find(';'));
}

}  // namespace

win::AnsiString TAsaSession::ClientText(std::string_view argument, std::string_view text) {
  if (text.find('\0') != std::string_view::npos) RaiseOwnError(vcl::Format(ZEL_ERR_ZERO_CHAR, {argument}));
  std::optional<win::AnsiString> ansi = win::TryToAnsi(text);
  if (!ansi) RaiseOwnError(vcl::Format(ZEL_ERR_NOT_ANSI, {argument}));
  return std::move(*ansi);
}

bool TAsaSession::GetProperty(TAsaPropertyType type, std::string& value) {
  InternalNeedLibrary();
  if (!FClient.db_get_property) return false;
  char buffer[kPropertyLength + 2] = {};
  const auto property =
      type == ptServerAddress ? esql::Property::ServerAddress : esql::Property::LibraryVersion;
  FClient.db_get_property(property, buffer, kPropertyLength);
  if (!Check(GetWantExceptions())) return false;
  value = win::FromAnsi(esql::TextOf<win::AnsiView>(buffer).substr(0, kPropertyLength));
  return true;
}

// The SQLCA's content, the last error and a held exception belong to the thread that makes the request, so
// these two touch none of them.

bool TAsaSession::IsWorking() {
  InternalNeedLibrary();
  return FClient.db_is_working.Holding() == 1;
}

bool TAsaSession::Stop() {
  if (IsWorking()) FClient.db_cancel_request.Holding();
  return true;
}

bool TAsaSession::LocateServers() {
  InternalNeedLibrary();
  if (!FClient.db_locate_servers || !OnLocateServers) return false;
  FCallbacks.LocateServers();
  return Check(GetWantExceptions());
}

bool TAsaSession::NeedQuotes(std::string_view identifier) {
  const win::AnsiString text = ClientText("Identifier", identifier);
  InternalNeedLibrary();
  FClient.sql_needs_quotes(text.c_str());
  Check(GetWantExceptions());
  return GetLastErrorCode() == esql::Code::NeedsQuotes;
}

std::string TAsaSession::QuoteIdentifier(std::string_view identifier) {
  const bool plain = ZelIsPlainIdentifier(identifier) && !NeedQuotes(identifier);
  return plain ? std::string(identifier) : vcl::QuotedStr(identifier, '"');
}

bool TAsaSession::Ping(std::string_view params) {
  const win::AnsiString text = ClientText("Params", params);
  InternalNeedLibrary();
  if (FClient.db_string_ping_server)
    FClient.db_string_ping_server(text.c_str(), 0);
  else
    FClient.db_find_engine(win::ToAnsi(EngineNameIn(params)).c_str());
  return Check(GetWantExceptions());
}

bool TAsaSession::TimeChange() {
  InternalNeedLibrary();
  if (!FClient.db_time_change) return false;
  FClient.db_time_change();
  return Check(GetWantExceptions());
}

bool TAsaSession::StartDatabase(std::string_view utilityConnParams) {
  return ControlDatabase(FClient.db_start_database, &TAsaConnectionStrings::GetStartRemoteParams,
                         utilityConnParams);
}

bool TAsaSession::StopDatabase(std::string_view utilityConnParams) {
  return ControlDatabase(FClient.db_stop_database, &TAsaConnectionStrings::GetStopRemoteParams,
                         utilityConnParams);
}

bool TAsaSession::ControlDatabase(const TAsaEntry<decltype(esql::db_start_database)>& control,
                                  win::AnsiString (TAsaConnectionStrings::*params)() const,
                                  std::string_view utilityConnParams) {
  if (GetConnected()) RaiseOwnError(ZEL_ERR_SESS_CONNECTED);
  const win::AnsiString utility = ClientText("UtilityConnParams", utilityConnParams);
  const TAsaConnectionStrings strings(*this);
  const win::AnsiString request = (strings.*params)();
  InternalNeedLibrary();

  const bool viaUtility = !vcl::Trim(utilityConnParams).empty();
  if (!viaUtility) {
    control(request.c_str());
    if (FClient.SqlCode() != esql::Code::EngineNotFound) return Check(GetWantExceptions());
  }

  const win::AnsiString connection = viaUtility ? utility : strings.GetConnectEngineParams();
  FClient.db_string_connect(connection.c_str());
  const bool connected = FClient.SqlCode() >= 0;
  if (viaUtility && !connected) return Check(GetWantExceptions());
  const vcl::ScopeExit disconnect([&] {
    if (connected) FClient.db_string_disconnect.Quietly(connection.c_str());
  });
  control(request.c_str());
  return Check(GetWantExceptions());
}

}  // namespace kestrune
