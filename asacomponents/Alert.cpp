#include "asacomponents/AlertThread.h"
#include "asacomponents/ZelAlert.h"
#include "core/Util.h"
#include "platform/rtl/Properties.h"
#include "platform/rtl/Text.h"

namespace kestrune {
namespace {

/// How long a listener has to end by the stop procedure, before its request is cancelled after all.
constexpr std::chrono::milliseconds kStopProcedureWait(250);

/// Engines up to version 6 end a receive through a procedure, not by a cancel.
bool StopsByProcedure(TAsaSession& session) {
  std::string version;
  if (!session.GetConnected() || !session.GetConnectionInfo(ciEngineVersion, version)) return false;
  const std::int64_t major = vcl::TryStrToInt64(ZelExtractField(version, ".", 1)).value_or(0);
  return major >= 1 && major <= 6;
}

}  // namespace

void ZelAlert::Register() { vcl::RegisterComponents(szVeluneLibraryName, {&TAsaAlert::Class()}); }

std::span<const std::string_view> EnumNames(TSubscriptionType) {
  static constexpr std::string_view kNames[] = {"mtByNames", "mtByUserID", "mtByUserIDAndNames"};
  return kNames;
}

const vcl::TClass& TAsaAlert::Class() {
  using Self = TAsaAlert;
  static const auto info = vcl::DescribeClass<Self, vcl::TComponent>(
      "TAsaAlert",
      {
          vcl::Property("MessageNames", &Self::GetMessageNames, &Self::SetMessageNames),
          vcl::Property("SubscriptionType", &Self::GetSubscriptionType, &Self::SetSubscriptionType),
          vcl::Property("Session", &Self::GetSession, &Self::SetSession),
          vcl::Property("Timeout", &Self::GetTimeout, &Self::SetTimeout),
          vcl::Event("OnReceive", &Self::OnReceive),
          vcl::Event("OnStopped", &Self::OnStopped),
          vcl::Event("OnTimeout", &Self::OnTimeout),
      });
  return info;
}

TAsaAlert::TAsaAlert() { FAsaSQL.SetWantExceptions(true); }

TAsaAlert::~TAsaAlert() {
  Destroying();
  try {
    if (GetSession()) Stop();
  } catch (const std::exception&) {
    ZelApplicationHandleException(this);
  }
}

void TAsaAlert::SetSession(TAsaSession* session) {
  if (session != GetSession()) FAsaSQL.SetSession(session);
}

TAsaSession& TAsaAlert::RequireSession() const {
  if (!GetSession()) throw EVeluneException(ZEL_ERR_SESS_NIL);
  return *GetSession();
}

bool TAsaAlert::IsWaiting() const { return FAlertThread && FAlertThread->IsWaiting(); }

std::string TAsaAlert::SubscribingFor() const {
  return IsWaiting() ? SubscriptionOf(FAlertThread->GetLoginUser()) : "";
}

std::string TAsaAlert::SubscriptionOf(std::string_view user) const {
  if (FSubscriptionType == mtByNames) return FMessageNames;
  const std::string names = FSubscriptionType == mtByUserIDAndNames ? FMessageNames + ';' : "";
  return std::string(vcl::Trim(names + std::string(user)));
}

void TAsaAlert::Start() {
  if (IsWaiting()) return;
  if (FAlertThread) {
    // The run before has yet to report its end, and its handlers may do anything to this component.
    vcl::TLink<TAsaAlert> self;
    self = this;
    FAlertThread->Finish();
    FAlertThread->DeliverNotice();
    if (self) Start();
    return;
  }

  const TAsaSession& session = RequireSession();
  auto thread = std::make_shared<TAsaAlertThread>(*this, session, SubscriptionOf(session.GetLoginUser()));
  thread->OnTerminate = [this](vcl::TObject*) { ThreadDone(); };
  thread->StartListening();
  FAlertThread = std::move(thread);
}

void TAsaAlert::Stop() {
  if (!IsWaiting()) return;
  TAsaSession& session = RequireSession();
  FAlertThread->Terminate();
  // Inside one of the events, the thread is in no request, and ends when the handler has returned.
  if (FAlertThread->IsSynchronizing()) return;

  // The session's handlers may serve the thread's termination notice.
  const std::shared_ptr thread = FAlertThread;
  const std::optional<int> handle = thread->GetMsgHandle();
  if (handle && StopsByProcedure(session) && FAsaSQL.Execute(kAlertStop.CallText(FAsaSQL), {*handle}))
    thread->WaitFor(kStopProcedureWait);
  thread->Finish();
}

void TAsaAlert::DoTimeout() {
  const std::weak_ptr run = FAlertThread;  // The handler may end this run, or this component.
  bool goOn = true;
  vcl::Fire(OnTimeout, this, goOn);
  if (const auto thread = run.lock(); thread && !goOn) thread->Terminate();
}

void TAsaAlert::ThreadDone() {
  FAlertThread.reset();
  if (!IsDestroying()) vcl::Fire(OnStopped, this);
}

void TAsaAlert::Send(std::string_view msgName, std::string_view msg, int msgParam) {
  Call(kAlertSend, {msgName, msg, msgParam});
}

void TAsaAlert::Clear(std::string_view msgName) { Call(kAlertClear, {msgName}); }

void TAsaAlert::Call(const TAlertProcedure& procedure, vcl::TOpenArray inputs) {
  FAsaSQL.Execute(procedure.CallText(FAsaSQL), inputs);
  const int code = procedure.Result(FAsaSQL);
  const std::string_view text = AlertCodeText(code);
  if (!text.empty() && code != AlertCode::NoMessageWaiting) throw EAsaAlertException(text, code);
}

}  // namespace kestrune
