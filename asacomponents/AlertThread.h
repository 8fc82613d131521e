#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include "asacomponents/AlertProcedures.h"
#include "platform/rtl/Thread.h"

namespace kestrune {

class TAsaAlert;

/// One run of an alert's listener: a second connection, and the thread that waits on it.
///
/// The thread takes what it needs when it is made, and reaches its component only through hand-overs, which
/// end with this object. Whatever ends its loop, other than being told to, reaches the application's handler
/// after `OnTerminate`. All public functions are for the main thread.
class TAsaAlertThread : public vcl::TThread {
 public:
  /// Connects with the login of `session`.
  TAsaAlertThread(TAsaAlert& owner, const TAsaSession& session, std::string subscription);
  ~TAsaAlertThread() override { Finish(); }

  /// Starts, and returns once alerts are being kept for this subscriber, unless the server is slow to say so.
  void StartListening();
  bool IsWaiting() const { return !GetTerminated(); }
  const std::string& GetLoginUser() const { return FDuplicateSession.GetLoginUser(); }
  /// None until the server has given one.
  std::optional<int> GetMsgHandle() const;

  /// Ends the loop, cancelling the request that it is in, and waits for that.
  void Finish();

 protected:
  void Execute() override;

 private:
  bool Call(const TAlertProcedure& procedure, vcl::TOpenArray inputs);
  void CheckToTerminate(std::string_view text, int code);
  void Subscribe();
  void Receive();
  void Unsubscribe();
  vcl::Variant Output(const char* name, vcl::Variant forNull);

  TAsaAlert& FOwner;
  const std::string FSubscription;
  const int FTimeout;
  TAsaSession FDuplicateSession;
  TAsaSQL FAsaSQL;

  std::atomic<int> FMsgHandle = -1;
  vcl::TEvent FSubscribed;
  std::mutex FCancelMutex;
  bool FUnsubscribing = false;  ///< That call is not cancelled. Guarded by `FCancelMutex`.
  std::string FLastError;
  int FLastErrorCode = 0;
};

}  // namespace kestrune
