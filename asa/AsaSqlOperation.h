#pragma once

/// How a statement deals with failure. Only its own files include this.
///
/// Reporting an error runs the application's handlers, and after a lost connection it unprepares the very
/// statement that is at work. So an operation reports nothing while it runs. The first call that fails throws
/// its result to `Run`; on the way, the operation cleans up with calls that leave the session's last error
/// alone; and `Run` hands the result to the session as its last act. An exception that a callback's handler
/// raised is held just as long. The statement fires its own events outside `Run`, and checks its state again
/// after each.

#include <exception>

#include "asa/AsaSql.h"
#include "platform/rtl/Scope.h"

namespace kestrune {

/// The last argument of `dbpp_execute_imm`.
inline constexpr std::int32_t kExecuteImmediateMode = 2;

/// The room for a column's or a table's name: the longest name, of 128 characters, and its terminator.
inline constexpr int kLongNameLength = 128 + 1;

/// Whether the connection is gone. The next call that needs it reports that, and closes the session.
inline bool IsConnectionLost(int code) {
  return code == esql::Code::NotConnected || code == esql::Code::ConnectionTerminated;
}

/// The result of the call that ends an operation, on its way to `Run`.
struct TAsaFailure : std::exception {
  explicit TAsaFailure(TAsaResult result) : Result(std::move(result)) {}

  TAsaResult Result;
};

/// Runs `body`, and `undo` when that throws. The body's error is the one that passes.
void UndoOnFailure(auto body, auto undo) {
  bool done = false;
  vcl::TryFinally(
      [&] {
        body();
        done = true;
      },
      [&] {
        if (!done) undo();
      });
}

/// Answers what `body` answers, or false after a failure.
bool TAsaSQL::Run(auto body) {
  try {
    const bool result = body();
    FClient->RaiseHeld();
    return result;
  } catch (const TAsaFailure& failure) {
    return Fail(failure.Result);
  }
}

/// Inside `Run`: makes a change, which answers its code, and then in any case drops its server variables and
/// commits. True when all of that went without an error or a warning.
bool TAsaSQL::RunChange(const vcl::TStrings& blobVars, auto change) {
  int code = esql::Code::Ok;
  vcl::TryFinally(
      [&] {
        vcl::TryFinally([&] { code = change(); }, [&] { InternalDropBlobVariables(blobVars.GetLines()); });
      },
      [&] { InternalAutoCommit(); });
  return code == esql::Code::Ok && Check(false);
}

}  // namespace kestrune
