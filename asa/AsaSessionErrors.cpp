/// Turning the library's results into the session's errors.

#include "asa/AsaSession.h"
#include "platform/rtl/Text.h"

namespace kestrune {
namespace {

namespace Code = esql::Code;

constexpr int kMessageSize = 512;

}  // namespace

bool TAsaSession::ReportFailure(bool raise) {
  Report(ReadResult(), raise);
  return false;
}

TAsaResult TAsaSession::ReadResult() {
  const int code = FClient.SqlCode();
  char buffer[kMessageSize] = {};
  FClient.sqlerror_message.Holding(buffer, kMessageSize);
  win::AnsiString text(esql::TextOf<win::AnsiView>(buffer));
  TranslateChar(text, false);
  return {code, win::FromAnsi(text), win::FromAnsi(esql::TextOf<win::AnsiView>(FClient.Sqlca().sqlstate))};
}

void TAsaSession::Record(const TAsaResult& result) {
  ++FCheckCount;
  const std::string kind = result.Code > 0 ? "Warning" : vcl::Format("Error %d", {result.Code});
  FLastError = {vcl::Format("%s: %s (%s)", {kind, result.Message, result.State}), result.Code};
}

void TAsaSession::Report(const TAsaResult& result, bool raise) {
  Record(result);
  if (result.Code > 0) return;
  AnnounceError(result.Message);
  if (raise) RaiseRecordedError();
}

/// Handlers may use the session, to roll back or to connect again. The operation that failed still has to
/// find its own error afterwards.
void TAsaSession::AnnounceError(const std::string& message) {
  const esql::Tsqlca result = FClient.Sqlca();
  const vcl::ScopeExit restore([&] { FClient.RestoreResult(result); });
  const vcl::ScopedValue saved(FSavedLastError, TError());

  const TError error = FLastError;
  const auto checksBefore = FCheckCount;
  vcl::Fire(OnError, this);
  if (FCheckCount != checksBefore) FLastError = error;

  const bool lost = error.Code == Code::NotConnected || error.Code == Code::ConnectionTerminated;
  if (lost && CloseLostConnection()) {
    FLastError = {vcl::Format("Error %d: %s", {error.Code, message}), error.Code};
    const vcl::ScopedValue kept(FLastError, TError(FLastError));
    vcl::Fire(OnConnectionTerminated, this);
  }
}

bool TAsaSession::CheckPopError(bool raise) {
  FLastError = FSavedLastError;
  if (raise && FLastError.Code < 0) RaiseRecordedError();
  return FLastError.Code == Code::Ok;
}

void TAsaSession::RaiseRecordedError() {
  FClient.RaiseHeld();
  RaiseLastError(ExceptionClass<EAsaException>, FLastError.Text, FLastError.Code);
}

void TAsaSession::RaiseOwnError(std::string_view message) {
  RaiseLastError(ExceptionClass<EAsaException>, message, 0);
}

}  // namespace kestrune
