#pragma once

/// Worker threads and their hand-overs to the main thread, which is the one that calls `CheckSynchronize`.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/rtl/Event.h"
#include "platform/rtl/Object.h"

namespace vcl {

struct THandOver;

/// Runs the hand-overs and termination notices that are waiting; when there are none, waits at most `limit`
/// for one. True when any ran. A console program calls it in a loop; calls may nest.
bool CheckSynchronize(std::chrono::milliseconds limit = {});

/// Installs an event loop's wake-up hook, or none. Whenever there is work for `CheckSynchronize`, the hook is
/// called, in any thread; it must do no more than post a message that makes the main thread call that. Once
/// this returns, the hook before is no longer running.
void SetWakeMainThread(std::function<void()> wakeMainThread);

/// A thread that runs `Execute` once. It is never detached: its owner, in the main thread, may wait for it or
/// destroy it at any time, also from inside one of its hand-overs or its `OnTerminate`.
///
/// `Execute` uses the derived object, so the derived destructor first makes it end and calls `WaitFor`.
class TThread : public TObject {
 public:
  /// Withdraws the termination notice.
  ~TThread() override;

  void Start();

  /// Only sets the flag that `Execute` polls. Both are for any thread.
  void Terminate() { FTerminated = true; }
  bool GetTerminated() const { return FTerminated; }

  /// The main thread is inside one of this thread's hand-overs.
  bool IsSynchronizing() const;

  /// Wait until `Execute` has ended, and run no handler. So that the two threads never wait on each other,
  /// they first end this thread's hand-overs for good: one that is waiting is dropped, one that is running
  /// goes on without the thread, and later ones are refused.
  void WaitFor();
  /// False when the time ran out.
  bool WaitFor(std::chrono::milliseconds limit);

  /// Delivers the termination notice now, if it is waiting, in place of the next `CheckSynchronize`.
  void DeliverNotice();

  /// The termination notice, in the main thread once `Execute` has ended. After it, an exception that ended
  /// `Execute` goes to the application-wide handler.
  TNotifyEvent OnTerminate;

 protected:
  virtual void Execute() = 0;

  /// From `Execute`: has the main thread run `method`, waits for that and passes its exception on. False when
  /// `WaitFor` ended the hand-over; as `method` may then outlive this object, it captures values.
  bool Synchronize(std::function<void()> method);

 private:
  void Run();
  void EndHandOvers();

  std::thread FThread;
  std::atomic<bool> FTerminated = false;
  TEvent FEnded;
  // Guarded by the mutex of the main thread's queue.
  std::shared_ptr<THandOver> FHandOver;
  std::shared_ptr<THandOver> FNotice;
  bool FHandOversEnded = false;
};

}  // namespace vcl
