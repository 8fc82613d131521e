#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "asa/AsaSql.h"

namespace kestrune {

class TAsaAlertThread;
struct TAlertProcedure;

/// What a listener subscribes to: `MessageNames`, the login's user name, or both.
enum TSubscriptionType { mtByNames, mtByUserID, mtByUserIDAndNames };
std::span<const std::string_view> EnumNames(TSubscriptionType);

using TReceiveEvent = std::function<void(vcl::TObject* sender, const std::string& msgName,
                                         const std::string& msg, int msgParam)>;
/// Setting `goOn` false ends the listener.
using TTimeoutEvent = std::function<void(vcl::TObject* sender, bool& goOn)>;

/// Sends alerts through a session, and listens for them on a second connection with the same login.
///
/// It is used in the main thread, and its events fire there, from a window's event loop or from
/// `vcl::CheckSynchronize`. A handler may stop, start or destroy it. An error that ends the listener, a
/// handler's exception too, goes to the application's handler after `OnStopped`.
class TAsaAlert : public vcl::TComponent {
 public:
  TAsaAlert();
  /// Stops, without `OnStopped`.
  ~TAsaAlert() override;

  static const vcl::TClass& Class();
  const vcl::TClass& ClassType() const override { return Class(); }

  /// Connects and subscribes with the settings as they are now. Does nothing while listening.
  void Start();
  /// No alert is delivered after it; `OnStopped` follows.
  void Stop();
  bool IsWaiting() const;
  /// The subscription's text; empty while not listening.
  std::string SubscribingFor() const;

  // These two need no listener. A refusal raises `EAsaAlertException`, as when nobody subscribes to the name.

  void Send(std::string_view msgName, std::string_view msg, int msgParam);
  /// Withdraws the alerts of that name that have not been received.
  void Clear(std::string_view msgName);

  TAsaSession* GetSession() const { return static_cast<TAsaSession*>(FAsaSQL.GetSessionObject()); }
  void SetSession(TAsaSession* session);
  /// Separated by ";".
  const std::string& GetMessageNames() const { return FMessageNames; }
  void SetMessageNames(std::string_view value) { FMessageNames = value; }
  TSubscriptionType GetSubscriptionType() const { return FSubscriptionType; }
  void SetSubscriptionType(TSubscriptionType value) { FSubscriptionType = value; }
  /// Seconds without an alert until `OnTimeout`; 0 for never.
  int GetTimeout() const { return FTimeout; }
  void SetTimeout(int value) { FTimeout = value; }

  TReceiveEvent OnReceive;
  TTimeoutEvent OnTimeout;
  /// Once for each `Start`.
  vcl::TNotifyEvent OnStopped;

 private:
  friend class TAsaAlertThread;

  TAsaSession& RequireSession() const;
  std::string SubscriptionOf(std::string_view user) const;
  void Call(const TAlertProcedure& procedure, vcl::TOpenArray inputs);
  void DoTimeout();
  void ThreadDone();

  TAsaSQL FAsaSQL;
  std::shared_ptr<TAsaAlertThread> FAlertThread;  ///< From `Start` until `ThreadDone`.
  std::string FMessageNames;
  TSubscriptionType FSubscriptionType = mtByNames;
  int FTimeout = 0;
};

}  // namespace kestrune
