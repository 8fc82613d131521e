#pragma once

#include <cstdint>
#include <map>
#include <string_view>

#include "embedded/alerts/AlertHub.h"

namespace embedded {

class Connection;

/// What the alert procedures return.
namespace AlertCode {
enum : std::int32_t {
  Ok = 0,
  InvalidHandle = -1,
  Stopped = -2,
  InvalidName = -3,
  NoneWaiting = -4,
  Timeout = -5,
  NoSubscribers = -6,
  TooManySubscribers = -7,
};
}

/// A connection's alerts. Each reaches every subscriber of its name on the same database file, in any of the
/// user's processes, once and in order, and no transaction holds it back. Every function gives an
/// `AlertCode`. A call that waits for another process to finish its visit throws `Code::Locked` after the
/// connection's lock timeout, and ends sooner with the request.
class Alerts {
 public:
  explicit Alerts(Connection& connection) : FConnection(connection) {}

  /// `names` are separated by ";". On success it gives a handle, which lasts no longer than the connection.
  std::int32_t Subscribe(std::string_view names);
  std::int32_t Unsubscribe(std::int32_t handle);

  /// Waits for `seconds`: without limit for 0, not at all below 0.
  std::int32_t Receive(std::int32_t handle, std::int32_t seconds, Alert& alert);

  std::int32_t Send(Alert alert);

  /// Withdraws the alerts of that name from every subscriber who has not received them yet.
  std::int32_t Clear(std::string_view name);

  /// Ends the current or next receive of any connection's subscriber.
  std::int32_t Stop(std::int32_t handle);

 private:
  /// Gives what `visit(AlertHub&)` does, and commits.
  std::int32_t Visit(auto visit) const;

  Connection& FConnection;
  std::map<std::int32_t, Doorbell> FSubscribers;
};

}  // namespace embedded
