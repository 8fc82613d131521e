#include "asacomponents/AlertThread.h"

#include "asacomponents/Alert.h"
#include "platform/rtl/Scope.h"

namespace kestrune {
namespace {

constexpr std::chrono::seconds kSubscribeWait(2);
constexpr std::chrono::milliseconds kCancelInterval(5);

/// The ways in which a stopped request ends.
bool IsCancelled(int code) {
  return code == AlertCode::RequestCancelled || code == esql::Code::Interrupted ||
         code == esql::Code::TerminatedByUser;
}

}  // namespace

TAsaAlertThread::TAsaAlertThread(TAsaAlert& owner, const TAsaSession& session, std::string subscription)
    : FOwner(owner), FSubscription(std::move(subscription)), FTimeout(owner.GetTimeout()) {
  FDuplicateSession.SetClientParams(session.GetClientParams());
  FDuplicateSession.SetLibraryFile(session.GetLibraryFile());
  FDuplicateSession.SetLibraryPath(session.GetLibraryPath());
  FDuplicateSession.SetLoginDatabase(session.GetLoginDatabase());
  FDuplicateSession.SetDatabaseName(session.GetDatabaseName());
  FDuplicateSession.SetLoginEngineName(session.GetLoginEngineName());
  FDuplicateSession.SetLoginPassword(session.GetLoginPassword());
  FDuplicateSession.SetLoginUser(session.GetLoginUser());
  FDuplicateSession.SetServerParams(session.GetServerParams());
  FDuplicateSession.SetServerType(session.GetServerType());
  FDuplicateSession.Open();
  FAsaSQL.SetSession(&FDuplicateSession);
}

void TAsaAlertThread::StartListening() {
  Start();
  FSubscribed.WaitFor(kSubscribeWait);
}

std::optional<int> TAsaAlertThread::GetMsgHandle() const {
  const int handle = FMsgHandle;
  return handle >= 0 ? std::optional(handle) : std::nullopt;
}

void TAsaAlertThread::Finish() {
  Terminate();
  // A cancel that comes just before a request begins is lost, so it is repeated.
  for (std::chrono::milliseconds patience(0); !WaitFor(patience); patience = kCancelInterval) {
    const std::lock_guard lock(FCancelMutex);
    if (!FUnsubscribing) FDuplicateSession.Stop();
  }
}

void TAsaAlertThread::Execute() {
  const vcl::ScopeExit ended([this] { Terminate(); });
  Subscribe();
  if (GetMsgHandle()) {
    while (!GetTerminated()) Receive();
    Unsubscribe();
  }
  if (FLastErrorCode < 0 && !IsCancelled(FLastErrorCode))
    throw EAsaAlertException(FLastError, FLastErrorCode);
}

/// False when the call failed, or was not made because the loop is to end.
bool TAsaAlertThread::Call(const TAlertProcedure& procedure, vcl::TOpenArray inputs) {
  const std::string text = procedure.CallText(FAsaSQL);
  if (GetTerminated()) return false;
  if (FAsaSQL.Execute(text, inputs)) return true;
  CheckToTerminate(FAsaSQL.GetLastError(), FAsaSQL.GetLastErrorCode());
  return false;
}

void TAsaAlertThread::CheckToTerminate(std::string_view text, int code) {
  if (code >= 0) return;
  FLastError = text;
  FLastErrorCode = code;
  Terminate();
}

void TAsaAlertThread::Subscribe() {
  const vcl::ScopeExit answered([this] { FSubscribed.SetEvent(); });
  if (!Call(kAlertSubscribe, {FSubscription})) {
    if (GetTerminated()) return;
    // A warning ends no loop, but without a handle there is none to begin.
    throw EAsaAlertException(FAsaSQL.GetLastError(), FAsaSQL.GetLastErrorCode());
  }
  const int handle = kAlertSubscribe.Result(FAsaSQL);
  CheckToTerminate(AlertCodeText(handle), handle);
  FMsgHandle = handle;
}

void TAsaAlertThread::Receive() {
  if (!Call(kAlertReceive, {FMsgHandle.load(), FTimeout})) return;
  const int code = kAlertReceive.Result(FAsaSQL);
  if (code == AlertCode::Ok) {
    Synchronize([owner = &FOwner, name = Output("msg_name", "").ToString(),
                 text = Output("msg", "").ToString(), param = Output("msg_param", 0).ToInteger()] {
      vcl::Fire(owner->OnReceive, owner, name, text, param);
    });
  } else if (code == AlertCode::Timeout) {
    Synchronize([owner = &FOwner] { owner->DoTimeout(); });
  } else {
    CheckToTerminate(AlertCodeText(code), code);
  }
}

vcl::Variant TAsaAlertThread::Output(const char* name, vcl::Variant forNull) {
  vcl::Variant value = FAsaSQL.GetOutVar(name);
  return std::move(value.IsNull() ? forNull : value);
}

void TAsaAlertThread::Unsubscribe() {
  {
    const std::lock_guard lock(FCancelMutex);
    FUnsubscribing = true;
  }
  FAsaSQL.Execute(kAlertUnsubscribe.CallText(FAsaSQL), {FMsgHandle.load()});
}

}  // namespace kestrune
