#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <optional>
#include <string_view>

#include "embedded/storage/File.h"
#include "platform/esql/EntryPoints.h"

namespace embedded {

using Clock = std::chrono::steady_clock;

/// The application as a request sees it: its callbacks, and whether it still wants the answer. `IsWorking`
/// and `Cancel` are for any thread; the rest is for the thread that makes the request.
class Caller {
 public:
  explicit Caller(esql::Tsqlca& sqlca);

  /// A kind that this library never reports is passed over.
  void Register(esql::Callback kind, esql::AnyCallback callback);
  void SendMessage(std::string_view text, esql::MessageType type) const;
  void SendDebugText(std::string_view text) const;
  void ReportDroppedConnection() const;

  // Each call brackets its request with these, which the compiler would otherwise call as cold code.
  [[gnu::always_inline]] void BeginRequest() {
    FState.store(State::Working, std::memory_order_release);
    FNextWaitReport.reset();
    Notify(esql::Callback::Start);
  }
  [[gnu::always_inline]] void EndRequest() {
    Notify(esql::Callback::Finish);
    FState.store(State::Idle, std::memory_order_release);
  }
  bool IsWorking() const { return FState.load(std::memory_order_acquire) != State::Idle; }

  /// Marks the request in progress as cancelled and ends its `Pause`. The mark goes with that request.
  void Cancel();
  bool IsCancelled() const { return FState.load(std::memory_order_acquire) == State::Cancelled; }

  /// Called over and over during a long request, it gives the wait callback a turn ten times a second.
  void ReportWaiting();

  /// Blocks until `deadline`, a cancel or something to read in `file`, but no longer than until the wait
  /// callback's next turn. True when there is something to read.
  bool Pause(Clock::time_point deadline, const File& file);

 private:
  enum class State : std::uint8_t { Idle, Working, Cancelled };

  template <class Function>
  Function Find(esql::Callback kind) const {
    return reinterpret_cast<Function>(FCallbacks[static_cast<std::size_t>(kind)]);
  }
  void Notify(esql::Callback kind) const {
    if (const auto callback = Find<esql::SqlcaCallback>(kind)) callback(&FSqlca);
  }

  esql::Tsqlca& FSqlca;
  std::atomic<State> FState = State::Idle;
  std::array<esql::AnyCallback, static_cast<std::size_t>(esql::Callback::Debug) + 1> FCallbacks{};
  File FWakeUp;
  std::optional<Clock::time_point> FNextWaitReport;
};

}  // namespace embedded
