#include "asa/AsaSql.h"

#include <array>

#include "asa/AsaSqlOperation.h"
#include "platform/rtl/Properties.h"

namespace kestrune {

std::span<const std::string_view> EnumNames(TAsaCursorType) {
  static constexpr std::array<std::string_view, 6> kNames = {
      "actDefault", "actDynamicScroll", "actFixedScroll", "actInsensitive", "actNoScroll", "actUnique"};
  return kNames;
}

const vcl::TClass& TAsaSQL::Class() {
  static const auto info = vcl::DescribeClass<TAsaSQL, TVeluneSQL>(
      "TAsaSQL",
      {
          vcl::Property("CursorType", &TAsaSQL::GetCursorType, &TAsaSQL::SetCursorType, actDefault),
          vcl::Property("TransIsolation", &TAsaSQL::GetTransIsolation, &TAsaSQL::SetTransIsolation,
                        atUnchanged),
          vcl::Property("WantExceptions", &TAsaSQL::GetWantExceptions, &TAsaSQL::SetWantExceptions, false),
          vcl::Event("AfterOpen", &TAsaSQL::AfterOpen),
          vcl::Event("BeforeOpen", &TAsaSQL::BeforeOpen),
          vcl::Event("AfterClose", &TAsaSQL::AfterClose),
          vcl::Event("BeforeClose", &TAsaSQL::BeforeClose),
          vcl::Event("AfterPrepare", &TAsaSQL::AfterPrepare),
          vcl::Event("AfterUnprepare", &TAsaSQL::AfterUnprepare),
      });
  return info;
}

TAsaSQL::~TAsaSQL() { ShutDown(); }

/// The session's client has bound the statement-level entry points along with its own.
void TAsaSQL::InternalLoadLibraryProcs() {
  auto* session = dynamic_cast<TAsaSession*>(&Session());
  Require(session != nullptr, ZEL_ERR_SESS_NIL);
  FAsaSession = session;
  FClient = &session->GetClient();
  sql_lib_version = FClient->GetVersion();
}

void TAsaSQL::RaiseClientFailure() { throw TAsaFailure(FAsaSession->ReadResult()); }

bool TAsaSQL::Fail(const TAsaResult& result) {
  vcl::TryFinally([&] { FClient->RaiseHeld(); }, [&] { FAsaSession->Report(result, GetWantExceptions()); });
  return false;
}

/// The same where a warning, too, ends the operation.
void TAsaSQL::VerifySuccess() {
  if (!FClient->Succeeded()) RaiseClientFailure();
  Check(false);
}

win::AnsiString TAsaSQL::ToClient(std::string_view text) const {
  win::AnsiString bytes = win::ToAnsi(text);
  Session().TranslateChar(bytes, true);
  return bytes;
}

std::string TAsaSQL::FromClient(win::AnsiView text) const {
  if (!Session().GetOEMConvert()) return win::FromAnsi(text);
  win::AnsiString copy(text);
  Session().TranslateChar(copy, false);
  return win::FromAnsi(copy);
}

}  // namespace kestrune
