/// Connection options and connection information.

#include <array>

#include "asa/AsaSession.h"
#include "platform/rtl/Text.h"

namespace kestrune {
namespace {

constexpr int kOptionLength = 30;
constexpr std::int32_t kTemporaryOption = 1;

constexpr std::array kConnectionInfoItems = {esql::ConnectionInfo::EngineVersion,
                                             esql::ConnectionInfo::EngineName,
                                             esql::ConnectionInfo::DatabaseName};

}  // namespace

bool TAsaSession::GetConnectionInfo(TAsaConnectionInfo info, std::string& value) {
  value.clear();
  InternalNeedLibrary();
  char buffer[esql::kMaxEntryLength] = {};
  const TAsaDescriptor descriptor = FClient.AllocSingle(esql::Type::String, buffer, sizeof buffer);
  if (FClient.db_connection_info(kConnectionInfoItems.at(info), descriptor.get()) == 1)
    value = win::FromAnsi(esql::TextOf<win::AnsiView>(buffer));
  return Check(false);
}

std::string TAsaSession::GetLibraryVersion() {
  std::string version;
  GetConnectionInfo(ciEngineVersion, version);
  return version;
}

bool TAsaSession::GetOption(std::string_view option, std::string& value) {
  const win::AnsiString name = ClientText("Option", option);
  value.clear();
  InternalNeedLibrary();
  char buffer[kOptionLength + 1] = {};
  const TAsaDescriptor descriptor = FClient.AllocSingle(esql::Type::String, buffer, kOptionLength);
  FClient.dbpp_getoption(0, nullptr, name.c_str(), descriptor.get());
  if (!Check(GetWantExceptions())) return false;
  value = win::FromAnsi(esql::TextOf<win::AnsiView>(buffer));
  return true;
}

bool TAsaSession::SetOption(std::string_view option, std::string_view value) {
  const win::AnsiString name = ClientText("Option", option);
  win::AnsiString text = ClientText("Value", value);
  InternalNeedLibrary();
  if (text.size() >= esql::kMaxEntryLength) {
    Report({kAsaOptionTooLong, vcl::Format(ZELASA_ERR_OPTION_LENGTH, {option}), kAsaTruncationState},
           GetWantExceptions());
    return false;
  }
  const TAsaDescriptor descriptor = FClient.AllocSingle(esql::Type::String, text.data(), text.size() + 1);
  FClient.dbpp_setoption(kTemporaryOption, nullptr, name.c_str(), descriptor.get());
  return Check(GetWantExceptions());
}

void TAsaSession::ActivateUnicode() {
  if (!FClient.db_change_nchar_charset) return;
  FClient.db_change_nchar_charset("UTF-8");
  Check(GetWantExceptions());
}

void TAsaSession::SetTransIsolation(TAsaTransIsolation value) {
  if (!IsReading() && GetConnected() && value != atUnchanged)
    SetOption("isolation_level", std::to_string(value - atReadUncommitted));
  FTransIsolation = value;
}

void TAsaSession::SetWantRowCounts(bool value) {
  UpdateOption("row_counts", value ? "ON" : "OFF");
  FWantRowCounts = value;
}

/// Not every server has this option.
void TAsaSession::SetAnsiUpdateConstraints(std::string_view value) {
  const vcl::ScopeExit restore([this, wanted = GetWantExceptions()] { SetWantExceptions(wanted); });
  SetWantExceptions(false);
  UpdateOption("ansi_update_constraints", value);
}

/// Sets an option of a live connection, unless it has that value.
void TAsaSession::UpdateOption(std::string_view option, std::string_view value) {
  std::string current;
  if (!IsReading() && GetConnected() && GetOption(option, current) && current != value)
    SetOption(option, value);
}

}  // namespace kestrune
