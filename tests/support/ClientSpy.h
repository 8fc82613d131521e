#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/esql/EntryPoints.h"
#include "tests/support/ClientEntryPoints.h"

namespace test {

/// Controls a client library that wraps the embedded database: it records the calls, fails chosen ones and
/// poses as other versions. A session uses it through `SetLibraryFile(spy.File())`. There is one spy at a
/// time; when it has gone, the library only forwards. Calls may come from any thread.
class ClientSpy {
 public:
  /// The code, SQLSTATE and text of an injected failure.
  static constexpr int kError = -9999;
  static constexpr char kState[] = "99999";
  static constexpr char kMessage[] = "Injected failure";

  /// From 4 to 13. Below 7, the `dbpp_` calls take the module information.
  explicit ClientSpy(int version = 13);
  ~ClientSpy();
  ClientSpy(const ClientSpy&) = delete;
  ClientSpy& operator=(const ClientSpy&) = delete;

  /// The library's absolute path.
  static std::string File();
  /// Sessions that load the library from now on don't find this entry point.
  void Omit(std::string_view name);

  // The record. A call reads like "dbpp_open(ZEL-1, nil, ZEL, #1, sqlda, 0, 0, 2)": the SQLCA is left out,
  // "#1" is a statement number as it went in, and module information is "minfo4" or "minfo6".

  /// The requests: the calls that leave a result in the SQLCA.
  std::vector<std::string> Calls() const;
  /// The calls of any kind whose text begins so.
  std::vector<std::string> Calls(std::string_view prefix) const;
  /// The requests without their arguments.
  std::vector<std::string> Names() const;
  void Clear();

  // Failures. The call is not carried out, unless it only releases something (close, drop, rollback or
  // disconnect). With the code of a lost connection, the connection really ends. A call that answers by its
  // return value answers 0.

  /// Fails one call: the `nth` from now whose text begins with `prefix`. A positive code gives a warning.
  void Fail(std::string_view prefix, int code = kError, int nth = 1);
  /// Fails the `nth` request from now, counted from 1.
  void FailRequest(int nth, int code = kError);
  /// Cancels the failures that have not happened yet; true when there were any.
  bool Disarm();

#define HOOK(name) std::function<decltype(esql::name)> name;
#define POINTER(name) decltype(&esql::name) name = nullptr;  // NOLINT(bugprone-macro-parentheses)
  /// A function put here runs in place of the embedded database's, which it may call through `Real`.
  struct {
    FOR_EACH_ENTRY_POINT(HOOK)
  } Hooks;
  struct EntryPoints {
    FOR_EACH_ENTRY_POINT(POINTER)
  };
#undef HOOK
#undef POINTER
  const EntryPoints& Real;

 private:
  struct State;
  template <class Tag, class Function>
  struct Wrapper;

  static void* Resolve(const char* name);
  static State& Shared();
};

}  // namespace test
