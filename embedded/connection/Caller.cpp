/*
 * Passes a request's events to the application's callbacks and lets another thread cut the request
 * short. Callbacks sit in an array indexed by kind, and an empty slot is skipped. A cancel changes
 * an atomic state and writes to an eventfd, which `Pause` polls beside the caller's file.
 */
#include "embedded/connection/Caller.h"

#include <poll.h>
#include <sys/eventfd.h>

#include <algorithm>
#include <limits>

#include "embedded/Error.h"
#include "platform/windows/CodePage.h"

namespace embedded {
namespace {

constexpr std::chrono::milliseconds kWaitReportInterval{100};

}  // namespace

Caller::Caller(esql::Tsqlca& sqlca) : FSqlca(sqlca), FWakeUp(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (!FWakeUp) ThrowFileError("eventfd");
}

void Caller::Register(esql::Callback kind, esql::AnyCallback callback) {
  const auto index = static_cast<std::size_t>(kind);
  if (index < FCallbacks.size()) FCallbacks[index] = callback;
}

void Caller::SendMessage(std::string_view text, esql::MessageType type) const {
  const auto callback = Find<esql::MessageCallback>(esql::Callback::Message);
  if (!callback) return;
  // The length passed on has 16 bits: uncut, 65536 bytes would be reported as 0.
  const win::AnsiString ansi = win::ToAnsi(text).substr(0, std::numeric_limits<std::uint16_t>::max());
  callback(&FSqlca, type, Code::Ok, static_cast<std::uint16_t>(ansi.size()), ansi.c_str());
}

void Caller::SendDebugText(std::string_view text) const {
  if (const auto callback = Find<esql::DebugCallback>(esql::Callback::Debug))
    callback(&FSqlca, win::ToAnsi(text).c_str());
}

void Caller::ReportDroppedConnection() const {
  if (const auto callback = Find<esql::ConnDroppedCallback>(esql::Callback::ConnectionDropped))
    callback(&FSqlca, nullptr);
}

void Caller::Cancel() {
  State working = State::Working;
  // Without a request in progress the exchange fails, and nothing is woken.
  if (FState.compare_exchange_strong(working, State::Cancelled)) eventfd_write(FWakeUp.Get(), 1);
}

void Caller::ReportWaiting() {
  if (!Find<esql::SqlcaCallback>(esql::Callback::Wait)) return;
  if (FNextWaitReport) {
    if (Clock::now() < *FNextWaitReport) return;
    Notify(esql::Callback::Wait);
  }
  // A request's first call only starts the clock. Counting from the callback's return keeps a slow
  // one from running back to back.
  FNextWaitReport = Clock::now() + kWaitReportInterval;
}

bool Caller::Pause(Clock::time_point deadline, const File& file) {
  // Rounded up, or 0.4 ms left would poll with 0 and spin.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  const auto time = std::clamp(left, {}, kWaitReportInterval);
  pollfd events[] = {{FWakeUp.Get(), POLLIN, 0}, {file.Get(), POLLIN, 0}};
  poll(events, std::size(events), static_cast<int>(time.count()));
  // Undrained, the counter would end each later poll at once.
  if (eventfd_t wakeUps = 0; events[0].revents != 0) eventfd_read(FWakeUp.Get(), &wakeUps);
  return events[1].revents != 0;
}

}  // namespace embedded
