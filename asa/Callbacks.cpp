#include "asa/Callbacks.h"

#include <algorithm>
#include <cstring>

#include "asa/AsaSession.h"

namespace kestrune {
namespace {

using esql::Callback;

constexpr std::size_t kLongestServerMessage = 32766;
constexpr char kLineBreaks[] = "\r\n";

// Shared by all sessions.
TCallbackPool sqlcaPool(TCallbackKind::Sqlca);
TCallbackPool messagePool(TCallbackKind::Message);
TCallbackPool connDroppedPool(TCallbackKind::ConnDropped);
TCallbackPool debugPool(TCallbackKind::Debug);

win::AnsiView TextAt(const char* text) { return text ? text : ""; }

TServerMessageType MessageTypeOf(esql::MessageType type) {
  switch (type) {
    case esql::MessageType::Info: return smtInfo;
    case esql::MessageType::Warning: return smtWarning;
    case esql::MessageType::Action: return smtAction;
    case esql::MessageType::Status: return smtStatus;
  }
  return smtUnknown;
}

}  // namespace

template <auto Target, class Record>
TBoundMethod TAsaCallbacks::Bind() {
  const auto code = [](void* object, void* record) noexcept {
    auto& self = *static_cast<TAsaCallbacks*>(object);
    try {
      (self.*Target)(*static_cast<Record*>(record));
    } catch (...) {
      self.FSession.GetClient().Hold();
    }
  };
  return {code, this};
}

bool TAsaCallbacks::Fire(const auto& event, auto&&... args) {
  if (!event || FSession.IsDestroying()) return false;
  vcl::Fire(event, &FSession, args...);
  return true;
}

void TAsaCallbacks::Register(Callback code, TCallbackStub& stub, TCallbackPool& pool, TBoundMethod method) {
  if (FSession.IsDesigning()) return;
  TCallbackStub taken = pool.AllocCallbackThunk(method);
  FSession.GetClient().db_register_a_callback.Holding(code, EntryOf<esql::AnyCallback>(taken));
  stub = std::move(taken);
}

void TAsaCallbacks::RegisterDebug() {
  if (FSession.OnDebugMessage)
    Register(Callback::Debug, FDebugMessageProc, debugPool,
             Bind<&TAsaCallbacks::DebugMessageCall, TDebugCall>());
}

void TAsaCallbacks::UnregisterDebug() noexcept {
  if (FDebugMessageProc) FSession.GetClient().db_register_a_callback.Quietly(Callback::Debug, nullptr);
  FDebugMessageProc.reset();
}

void TAsaCallbacks::RegisterRest() {
  using Self = TAsaCallbacks;
  if (FSession.OnServerStart)
    Register(Callback::Start, FStartProc, sqlcaPool, Bind<&Self::StartCall, TSqlcaCall>());
  if (FSession.OnServerFinish)
    Register(Callback::Finish, FFinishProc, sqlcaPool, Bind<&Self::FinishCall, TSqlcaCall>());
  if (FSession.OnServerWait)
    Register(Callback::Wait, FWaitProc, sqlcaPool, Bind<&Self::WaitCall, TSqlcaCall>());
  if (FSession.OnServerMessage)
    Register(Callback::Message, FServerMessageProc, messagePool,
             Bind<&Self::ServerMessageCall, TMessageCall>());
  if (FSession.OnConnectionDropped)
    Register(Callback::ConnectionDropped, FConnDroppedProc, connDroppedPool,
             Bind<&Self::ConnDroppedCall, TConnDroppedCall>());
}

void TAsaCallbacks::UnregisterAll() noexcept {
  if (FSession.IsDesigning()) return;
  for (const Callback code : {Callback::Debug, Callback::ConnectionDropped, Callback::Message,
                              Callback::Start, Callback::Finish, Callback::Wait})
    FSession.GetClient().db_register_a_callback.Quietly(code, nullptr);
  for (TCallbackStub* stub :
       {&FDebugMessageProc, &FConnDroppedProc, &FServerMessageProc, &FWaitProc, &FFinishProc, &FStartProc})
    stub->reset();
}

void TAsaCallbacks::LocateServers() {
  TCallbackPool pool(TCallbackKind::Locate);
  const TCallbackStub stub = pool.AllocCallbackThunk(Bind<&TAsaCallbacks::LocateServerCall, TLocateCall>());
  FSession.GetClient().db_locate_servers(EntryOf<esql::LocateCallback>(stub), nullptr);
}

void TAsaCallbacks::StartCall(const TSqlcaCall&) { Fire(FSession.OnServerStart); }

void TAsaCallbacks::FinishCall(const TSqlcaCall&) { Fire(FSession.OnServerFinish); }

void TAsaCallbacks::ConnDroppedCall(const TConnDroppedCall&) { Fire(FSession.OnConnectionDropped); }

void TAsaCallbacks::WaitCall(const TSqlcaCall& call) {
  bool abortRequest = false;
  Fire(FSession.OnServerWait, abortRequest);
  if (abortRequest) FSession.GetClient().db_cancel_request.On(call.Sqlca);
}

void TAsaCallbacks::ServerMessageCall(const TMessageCall& call) {
  const std::size_t limit = std::min<std::size_t>(call.Length, kLongestServerMessage);
  const win::AnsiView text(call.Text, call.Text ? strnlen(call.Text, limit) : 0);
  Fire(FSession.OnServerMessage, MessageTypeOf(call.Type), call.Code, win::FromAnsi(text));
}

void TAsaCallbacks::DebugMessageCall(const TDebugCall& call) {
  const win::AnsiView text = TextAt(call.Text);
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find_first_of(kLineBreaks, start);
    Fire(FSession.OnDebugMessage, win::FromAnsi(text.substr(start, end - start)));
    start = text.find_first_not_of(kLineBreaks, end);
  }
}

void TAsaCallbacks::LocateServerCall(TLocateCall& call) {
  call.Result = 0;  // A handler that throws ends the enumeration, too.
  bool abortLocate = false;
  const bool fired = Fire(FSession.OnLocateServers, win::FromAnsi(TextAt(call.Server->name)),
                          win::FromAnsi(TextAt(call.Server->address)), call.Server->port, abortLocate);
  call.Result = fired && !abortLocate;
}

}  // namespace kestrune
