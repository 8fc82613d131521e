#pragma once

#include <span>
#include <string_view>

#include "asa/ZelAsa.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Set.h"

namespace kestrune {

enum TAsaLoginOption {
  /// With a stored user and password, `Execute` asks only when they fail.
  loAutoConnect,
  /// A session without a `LibraryPath` gets the database's folder, and so runs a client library that lies
  /// there. For folders that the user trusts.
  loAutoLibraryPath,
  /// The dialog starts collapsed and has a button that shows the details.
  loAllowDetails,
  /// The dialog always shows the details.
  loAlwaysDetails,
};
using TAsaLoginOptions = vcl::Set<TAsaLoginOption>;

std::span<const std::string_view> EnumNames(TAsaLoginOption);

/// Asks the user for a session's login data, and connects. For the main thread, with a display installed.
///
/// With either of the details options, OK also stores the details, shown or not. The session then becomes
/// `stServer` when there is a start line and `stClient` when there is none.
class TAsaLogin : public vcl::TComponent {
 public:
  static const vcl::TClass& Class();
  const vcl::TClass& ClassType() const override { return Class(); }

  /// After Cancel the session is as it was. When connecting fails the error passes, and the session is
  /// disconnected and keeps what was entered, except for the library's file and folder.
  void Execute();

  TAsaLoginOptions GetOptions() const { return FOptions; }
  /// `loAlwaysDetails` displaces `loAllowDetails`.
  void SetOptions(TAsaLoginOptions options);
  TAsaSession* GetSession() const { return static_cast<TAsaSession*>(FAsaSQL.GetSessionObject()); }
  void SetSession(TAsaSession* session) { FAsaSQL.SetSession(session); }

 private:
  static constexpr TAsaLoginOptions kDefaultOptions{loAutoLibraryPath, loAllowDetails};

  TAsaSession& Session() const;
  bool TryReconnect();
  void DoLogin();

  TAsaSQL FAsaSQL;  ///< Only holds the link to the session.
  TAsaLoginOptions FOptions = kDefaultOptions;
};

}  // namespace kestrune
