#include "embedded/procedure/BuiltIns.h"

namespace embedded {
namespace {

using Arguments = std::span<OwnedValue>;

/// The most that an output holds beside its terminator.
constexpr std::size_t kLongestAlertText = esql::kMaxEntryLength - 1;

// NULL reads as 0, which is nobody's handle, and as an empty name.
std::int32_t IntegerOf(const OwnedValue& value) { return static_cast<std::int32_t>(value.Get().integer); }
std::string_view TextOf(const OwnedValue& value) { return value.Get().data; }

OwnedValue Integer(std::int32_t number) { return OwnedValue(Value::OfInteger(number)); }
OwnedValue Text(std::string_view text) { return OwnedValue(Value::OfText(text)); }

OwnedValue Subscribe(Connection& connection, Arguments arguments) {
  return Integer(connection.GetAlerts().Subscribe(TextOf(arguments[0])));
}

OwnedValue Receive(Connection& connection, Arguments arguments) {
  Alert alert;
  const std::int32_t code =
      connection.GetAlerts().Receive(IntegerOf(arguments[0]), IntegerOf(arguments[1]), alert);
  if (code == AlertCode::Ok) arguments[2] = Text(alert.name);
  if (alert.text) arguments[3] = Text(*alert.text);
  if (alert.parameter) arguments[4] = Integer(*alert.parameter);
  return Integer(code);
}

OwnedValue Unsubscribe(Connection& connection, Arguments arguments) {
  return Integer(connection.GetAlerts().Unsubscribe(IntegerOf(arguments[0])));
}

OwnedValue Send(Connection& connection, Arguments arguments) {
  if (TextOf(arguments[1]).size() > kLongestAlertText)
    throw Error(Code::TooLong, "An alert's text has at most " + std::to_string(kLongestAlertText) + " bytes");
  Alert alert{.name = std::string(TextOf(arguments[0]))};
  if (!arguments[1].Get().IsNull()) alert.text = TextOf(arguments[1]);
  if (!arguments[2].Get().IsNull()) alert.parameter = IntegerOf(arguments[2]);
  return Integer(connection.GetAlerts().Send(std::move(alert)));
}

OwnedValue Clear(Connection& connection, Arguments arguments) {
  return Integer(connection.GetAlerts().Clear(TextOf(arguments[0])));
}

OwnedValue Stop(Connection& connection, Arguments arguments) {
  return Integer(connection.GetAlerts().Stop(IntegerOf(arguments[0])));
}

constexpr BuiltIn kBuiltIns[] = {
    {"zv_alert_subscribe", "(in names long nvarchar) returns integer", Subscribe},
    {"zv_alert_receive",
     "(in handle integer, in timeout integer, out msg_name nvarchar(255), out msg long nvarchar, "
     "out msg_param integer) returns integer",
     Receive},
    {"zv_alert_unsubscribe", "(in handle integer) returns integer", Unsubscribe},
    {"zv_alert_send",
     "(in msg_name nvarchar(255), in msg long nvarchar, in msg_param integer) returns integer", Send},
    {"zv_alert_clear", "(in msg_name nvarchar(255)) returns integer", Clear},
    {"zv_alert_stop", "(in handle integer) returns integer", Stop},
};

}  // namespace

std::span<const BuiltIn> BuiltIns() { return kBuiltIns; }

}  // namespace embedded
