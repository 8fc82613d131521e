#pragma once

#include "asa/CallbackStubs.h"

namespace kestrune {

class TAsaSession;

/// Turns the client library's callbacks into a session's events. A handler's exception is left with the
/// session's client. In a designer, and for an event without a handler, nothing is registered.
class TAsaCallbacks {
 public:
  explicit TAsaCallbacks(TAsaSession& session) : FSession(session) {}

  /// Before connecting, so that the connect's own messages arrive.
  void RegisterDebug();
  /// After a connect that failed.
  void UnregisterDebug() noexcept;
  /// The others, once connected.
  void RegisterRest();
  void UnregisterAll() noexcept;

  /// Has the library enumerate the servers, and leaves its result in the SQLCA.
  void LocateServers();

 private:
  template <auto Target, class Record>
  TBoundMethod Bind();
  void Register(esql::Callback code, TCallbackStub& stub, TCallbackPool& pool, TBoundMethod method);

  void StartCall(const TSqlcaCall& call);
  void FinishCall(const TSqlcaCall& call);
  void WaitCall(const TSqlcaCall& call);
  void ServerMessageCall(const TMessageCall& call);
  void ConnDroppedCall(const TConnDroppedCall& call);
  void DebugMessageCall(const TDebugCall& call);
  void LocateServerCall(TLocateCall& call);

  /// Fires the event unless the session is going; false when no handler ran.
  bool Fire(const auto& event, auto&&... args);

  TAsaSession& FSession;
  TCallbackStub FStartProc;
  TCallbackStub FFinishProc;
  TCallbackStub FWaitProc;
  TCallbackStub FServerMessageProc;
  TCallbackStub FConnDroppedProc;
  TCallbackStub FDebugMessageProc;
};

}  // namespace kestrune
