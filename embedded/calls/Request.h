#pragma once

/// The frames in which entry points do their work. `work` returns nothing or an `Outcome`; that, or the
/// exception that it throws, ends up in the SQLCA.

#include <type_traits>

#include "embedded/calls/Client.h"

namespace embedded {

// Every call ends with it, and it costs less than a call to it.
[[gnu::always_inline]] inline void SetResult(esql::Tsqlca& sqlca, Outcome outcome) {
  sqlca.sqlcode = outcome.code;
  sqlca.sqlerrd[esql::kCount] = outcome.count;
  std::memcpy(sqlca.sqlstate, outcome.code == Code::Ok ? "00000" : InfoOf(outcome.code).state,
              sizeof sqlca.sqlstate);
}

template <class Work, class Subject>
Outcome OutcomeOf(Work& work, Subject& subject) {
  if constexpr (std::is_void_v<decltype(work(subject))>) {
    work(subject);
    return {};
  } else {
    return work(subject);
  }
}

/// A call that the library answers by itself: `work(Client&)`.
template <class Work>
void Call(esql::Tsqlca* sqlca, Work work) noexcept {
  Outcome outcome{Code::NotInitialised};
  if (Client* client = Client::Of(sqlca)) {
    try {
      outcome = OutcomeOf(work, *client);
    } catch (...) {
      outcome = {client->NoteFailure()};
    }
  }
  if (sqlca) SetResult(*sqlca, outcome);
}

/// A request to an engine: `work(Client&)` runs between the start and finish callbacks, and can be cancelled.
template <class Work>
void EngineRequest(esql::Tsqlca* sqlca, Work work) noexcept {
  Call(sqlca, [&](Client& client) {
    if (client.GetCaller().IsWorking()) throw Error(Code::RequestInProgress);
    const struct Scope {
      explicit Scope(Caller& of) : caller(of) { caller.BeginRequest(); }
      ~Scope() { caller.EndRequest(); }
      Caller& caller;
    } scope(client.GetCaller());
    try {
      return OutcomeOf(work, client);
    } catch (const Error& error) {
      client.ThrowCauseOf(error);
    }
  });
}

/// A request to the connected database: `work(Connection&)`.
template <class Work>
void Request(esql::Tsqlca* sqlca, Work work) noexcept {
  EngineRequest(sqlca, [&](Client& client) { return OutcomeOf(work, client.GetConnection()); });
}

}  // namespace embedded
