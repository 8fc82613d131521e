/*
 * Runs a connection's alert calls as short visits to an AlertHub, committed at the end.
 * FSubscribers holds the pipes of this connection's own subscribers, and destroying an entry is
 * what signs one off. Receive alternates between a visit and a wait on the pipe, so that the hub
 * is not held while it sleeps.
 */
#include "embedded/alerts/Alerts.h"

#include "embedded/connection/Connection.h"
#include "embedded/values/Trim.h"

namespace embedded {
namespace {

constexpr int kMaxSubscribers = 256;

std::vector<std::string> SplitNames(std::string_view text) {
  std::vector<std::string> names;
  while (!text.empty()) {
    const std::string_view piece = text.substr(0, text.find(';'));
    if (const std::string_view name = Trim(piece); !name.empty()) names.emplace_back(name);
    // For "a; b" the first round removes 2 characters and the last min(3, 2) = 2; without the min,
    // remove_prefix would go past the end.
    text.remove_prefix(std::min(piece.size() + 1, text.size()));
  }
  return names;
}

}  // namespace

std::int32_t Alerts::Visit(auto visit) const {
  // A cancel, or the end of the database, ends the wait for another process's visit, too.
  AlertHub hub(FConnection.GetAttachment().GetFile(),
               {FConnection.GetOptions().GetLockTimeout(),
                [this](Clock::time_point until) { FConnection.WaitFor({}, until); }});
  const std::int32_t code = visit(hub);
  // If the visit throws, this is not reached and the hub's changes are rolled back.
  hub.Commit();
  return code;
}

std::int32_t Alerts::Subscribe(std::string_view names) {
  const std::vector<std::string> list = SplitNames(names);
  if (list.empty()) return AlertCode::InvalidName;
  std::map<std::int32_t, Doorbell> added;  // Goes again unless the hub commits.
  const std::int32_t result = Visit([&](AlertHub& hub) -> std::int32_t {
    if (hub.CountSubscribers() >= kMaxSubscribers) return AlertCode::TooManySubscribers;
    const std::int32_t handle = hub.AddSubscriber(list);
    // The pipe must exist before the commit, or the next hub would take the new subscriber for
    // dead.
    added.try_emplace(handle, hub.DoorbellOf(handle));
    return handle;
  });
  FSubscribers.merge(added);
  return result;
}

std::int32_t Alerts::Unsubscribe(std::int32_t handle) {
  // The erased Doorbell removes its pipe; the next hub drops the row and its alerts.
  return FSubscribers.erase(handle) ? AlertCode::Ok : AlertCode::InvalidHandle;
}

std::int32_t Alerts::Receive(std::int32_t handle, std::int32_t seconds, Alert& alert) {
  const auto subscriber = FSubscribers.find(handle);
  if (subscriber == FSubscribers.end()) return AlertCode::InvalidHandle;
  const Doorbell& doorbell = subscriber->second;
  const auto deadline = seconds > 0 ? Clock::now() + std::chrono::seconds(seconds) : Clock::time_point::max();
  do {
    // Silenced before the look, not after: a ring that comes during or after the visit then stays
    // in the pipe and ends the wait at once.
    doorbell.Silence();
    const std::int32_t code = Visit([&](AlertHub& hub) {
      // Checked first, so a stop leaves waiting alerts in the queue.
      if (hub.TakeStopRequest(handle)) return AlertCode::Stopped;
      std::optional<Alert> oldest = hub.Take(handle);
      if (!oldest) return AlertCode::NoneWaiting;
      alert = std::move(*oldest);
      return AlertCode::Ok;
    });
    if (code != AlertCode::NoneWaiting || seconds < 0) return code;
  } while (FConnection.WaitFor(doorbell.GetFile(), deadline));
  return AlertCode::Timeout;
}

std::int32_t Alerts::Send(Alert alert) {
  // Trimmed as SplitNames does, so that the names match.
  alert.name = std::string(Trim(alert.name));
  if (alert.name.empty()) return AlertCode::InvalidName;
  return Visit([&](AlertHub& hub) { return hub.Post(alert) ? AlertCode::Ok : AlertCode::NoSubscribers; });
}

std::int32_t Alerts::Clear(std::string_view name) {
  name = Trim(name);
  if (name.empty()) return AlertCode::InvalidName;
  return Visit([&](AlertHub& hub) { return hub.Withdraw(name) ? AlertCode::Ok : AlertCode::NoneWaiting; });
}

std::int32_t Alerts::Stop(std::int32_t handle) {
  return Visit(
      [&](AlertHub& hub) { return hub.RequestStop(handle) ? AlertCode::Ok : AlertCode::InvalidHandle; });
}

}  // namespace embedded
