#pragma once

/// The database's alert procedures: how they are called, and what they answer.

#include <string>
#include <string_view>

#include "asa/AsaSql.h"

namespace kestrune {

/// An alert procedure's refusal. Its code is an `AlertCode`, or the client's when a listener's call failed.
class EAsaAlertException : public EAsaException {
 public:
  using EAsaException::EAsaException;
};

namespace AlertCode {
enum : int {
  Ok = 0,
  InvalidHandle = -1,
  RequestCancelled = -2,
  InvalidMessageName = -3,
  NoMessageWaiting = -4,
  Timeout = -5,
  NoSubscribers = -6,
  SubscriberLimitExceeded = -7,
  IllegalFuncCall = -9,
  UnspecifiedError = -10,
};
}

inline constexpr std::string_view SZelAlertInvalidHandle = "Invalid subscriber handle specified";
inline constexpr std::string_view SZelAlertRequestCancelled = "Operation was cancelled";
inline constexpr std::string_view SZelAlertInvalidMessageName = "The message-name is unknown";
inline constexpr std::string_view SZelAlertNoMessageWaiting = "No messages are waiting";
inline constexpr std::string_view SZelAlertTimeout = "The operation timed out";
inline constexpr std::string_view SZelAlertNoSubscribers = "No subscribers registered for this message";
inline constexpr std::string_view SZelAlertSubscriberLimitExceeded = "No subscriber handles available";
inline constexpr std::string_view SZelAlertIllegalFuncCall = "External functions not properly installed";
inline constexpr std::string_view SZelAlertUnspecifiedError = "Unspecified error";

/// Empty for a code that has no text.
std::string_view AlertCodeText(int code);

struct TAlertProcedure {
  std::string_view Name;
  std::string_view Placeholders;

  /// The call's text, with the owner that the catalogue names at this moment.
  std::string CallText(TAsaSQL& sql) const;
  /// The return value, after the call.
  int Result(TAsaSQL& sql) const { return sql.GetOutVar(Name).ToInteger(); }
};

inline constexpr TAlertProcedure kAlertSubscribe{"zv_alert_subscribe", "?"};
inline constexpr TAlertProcedure kAlertReceive{"zv_alert_receive", "?,?,?,?,?"};
inline constexpr TAlertProcedure kAlertUnsubscribe{"zv_alert_unsubscribe", "?"};
inline constexpr TAlertProcedure kAlertSend{"zv_alert_send", "?,?,?"};
inline constexpr TAlertProcedure kAlertClear{"zv_alert_clear", "?"};
inline constexpr TAlertProcedure kAlertStop{"zv_alert_stop", "?"};

}  // namespace kestrune
