#pragma once

/// The client library's entry points as objects that are called like functions. A `TAsaClient` owns and binds
/// them; include Client.h to call one.

#include "platform/esql/Records.h"

namespace kestrune {

class TAsaClient;

/// An entry point. Calling one that the library lacks raises `ZEL_ERR_LIB_WRONG`.
class TAsaEntryBase {
 public:
  TAsaEntryBase(TAsaClient& client, const char* name);
  TAsaEntryBase(const TAsaEntryBase&) = delete;
  TAsaEntryBase& operator=(const TAsaEntryBase&) = delete;

  /// Whether the library has it.
  explicit operator bool() const { return FExported; }

 protected:
  friend class TAsaClient;

  template <class Result, class... Args>
  Result Invoke(Args... args) const {
    return reinterpret_cast<Result (*)(Args...)>(FProc)(args...);
  }

  TAsaClient& FClient;
  const char* FName;
  void (*FProc)() = nullptr;
  bool FExported = false;
  bool FTakesMinfo = false;
};

template <class Function>
class TAsaEntry;

/// An entry point that takes no SQLCA and never calls back.
template <class Result, class... Args>
class TAsaEntry<Result(Args...)> : public TAsaEntryBase {
 public:
  using TAsaEntryBase::TAsaEntryBase;

  Result operator()(Args... args) const { return Invoke<Result>(args...); }
};

/// An entry point that takes the SQLCA. Callers leave that out, and the module information of old libraries
/// too. An event handler's exception can't cross the library, so the client holds it during the call; the
/// three forms differ in what becomes of it.
template <class Result, class... Args>
class TAsaEntry<Result(esql::Tsqlca*, Args...)> : public TAsaEntryBase {
 public:
  using TAsaEntryBase::TAsaEntryBase;

  /// Raises it when the call has returned.
  Result operator()(Args... args) const;
  /// Goes on holding it, for a caller that first records what the call did and then calls `RaiseHeld`.
  Result Holding(Args... args) const;
  /// For clean-up: shows it, or the lack of the entry point, through the application's handler.
  [[gnu::always_inline]] inline void Quietly(Args... args) const noexcept;

  /// As `Holding`, on an area that the library has named. In line, as each form of the call comes here.
  [[gnu::always_inline]] inline Result On(esql::Tsqlca* area, Args... args) const;

 private:
  /// The call of `Quietly`, once what was held is set aside.
  [[gnu::always_inline]] inline void QuietCall(Args... args) const noexcept;
};

}  // namespace kestrune
