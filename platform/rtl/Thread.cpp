/*
 * Carries methods from worker threads to the main thread through one queue under one mutex.
 * `Synchronize` posts a method and blocks until it is done; `Run` posts the termination notice and
 * waits for nothing. `CheckSynchronize` and `DeliverNotice` serve them with the mutex released, so
 * a method may itself use the queue. Before a join, `EndHandOvers` frees a worker that is blocked
 * in `Synchronize`; otherwise each thread would wait for the other.
 */
#include "platform/rtl/Thread.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

#include "platform/rtl/Exception.h"

namespace vcl {

/// A method on its way to the main thread.
struct THandOver {
  // Changes only with the queue's mutex held, and only forwards. A hand-over that is withdrawn
  // stays at `Waiting`.
  enum class Stage { Waiting, Running, Done };

  std::function<void()> Method;
  bool Awaited = false;  ///< A thread is blocked until it is done, and takes its `Error`.
  Stage Progress = Stage::Waiting;
  std::exception_ptr Error;
};

namespace {

using Lock = std::unique_lock<std::mutex>;

// An exception that left a thread's function would end the program; as a pointer it can be taken
// to the other thread.
std::exception_ptr Attempt(const auto& action) {
  try {
    action();
    return nullptr;
  } catch (...) {
    return std::current_exception();
  }
}

void Report(const std::exception_ptr& error) {
  try {
    // Thrown again so that it is the current exception while the handler runs.
    if (error) std::rethrow_exception(error);
  } catch (...) {
    ApplicationHandleException(nullptr);
  }
}

/// The hand-overs that wait for the main thread. Its functions are called with `Mutex` held.
struct TMainQueue {
  std::shared_ptr<THandOver> Post(std::function<void()> method, bool awaited) {
    auto handOver = std::make_shared<THandOver>(THandOver{std::move(method), awaited});
    Waiting.push_back(handOver);
    Changed.notify_all();
    // The hook runs with the mutex held, so one that called `CheckSynchronize` itself would lock
    // up.
    Fire(WakeMainThread);
    return handOver;
  }

  /// False when it is not waiting.
  bool Withdraw(const std::shared_ptr<THandOver>& handOver) { return std::erase(Waiting, handOver) > 0; }

  /// Runs a hand-over that is waiting. The lock is let go meanwhile.
  void Serve(const std::shared_ptr<THandOver>& handOver, Lock& lock) {
    // Taken out before the lock is released, so that a nested `CheckSynchronize` cannot run it a
    // second time.
    Withdraw(handOver);
    handOver->Progress = THandOver::Stage::Running;
    lock.unlock();
    // The method is moved out and destroyed before the mutex is taken again, so destructors of
    // what it captured may use the queue.
    std::exception_ptr error = Attempt(std::exchange(handOver->Method, {}));
    lock.lock();
    handOver->Progress = THandOver::Stage::Done;
    Changed.notify_all();
    // Read only after the run, because `EndHandOvers` may have cleared it meanwhile. Then no
    // thread is left to take the error, and it is reported here.
    if (handOver->Awaited) {
      handOver->Error = std::move(error);
    } else {
      lock.unlock();
      Report(error);
      lock.lock();
    }
  }

  std::mutex Mutex;
  std::condition_variable Changed;
  std::deque<std::shared_ptr<THandOver>> Waiting;
  std::function<void()> WakeMainThread;
};

TMainQueue queue;

}  // namespace

bool CheckSynchronize(std::chrono::milliseconds limit) {
  Lock lock(queue.Mutex);
  // With a limit of zero this only looks whether anything is waiting.
  if (!queue.Changed.wait_for(lock, limit, [] { return !queue.Waiting.empty(); })) return false;
  // No more than are waiting now, or a busy worker would keep the caller here for ever.
  for (std::size_t left = queue.Waiting.size(); left > 0 && !queue.Waiting.empty(); --left) {
    // A copy, since `Serve` removes the entry from the deque and a reference to it would dangle.
    const std::shared_ptr<THandOver> first = queue.Waiting.front();
    queue.Serve(first, lock);
  }
  return true;
}

void SetWakeMainThread(std::function<void()> wakeMainThread) {
  const Lock lock(queue.Mutex);
  queue.WakeMainThread = std::move(wakeMainThread);
  // Work posted before the hook was installed has woken nobody yet.
  if (!queue.Waiting.empty()) Fire(queue.WakeMainThread);
}

TThread::~TThread() {
  Terminate();
  WaitFor();
  // Only after the join is `FNotice` certain to be posted. Its method holds `this`, so it must
  // leave the queue before the object goes.
  const Lock lock(queue.Mutex);
  queue.Withdraw(FNotice);
}

void TThread::Start() {
  // A thread that has been joined is no longer joinable; the event tells that it ran.
  if (FThread.joinable() || FEnded.WaitFor({}))
    throw EInvalidOperation("The thread has already been started");
  FThread = std::thread([this] { Run(); });
}

bool TThread::IsSynchronizing() const {
  const Lock lock(queue.Mutex);
  return FHandOver && FHandOver->Progress == THandOver::Stage::Running;
}

void TThread::WaitFor() {
  if (!FThread.joinable()) return;
  EndHandOvers();
  FThread.join();
}

bool TThread::WaitFor(std::chrono::milliseconds limit) {
  if (!FThread.joinable()) return true;
  EndHandOvers();
  // When the time runs out the hand-overs stay ended, so `Synchronize` keeps answering false from
  // then on.
  if (!FEnded.WaitFor(limit)) return false;
  FThread.join();
  return true;
}

void TThread::DeliverNotice() {
  Lock lock(queue.Mutex);
  const std::shared_ptr<THandOver> notice = FNotice;  // The handler may free this object.
  // A notice that is running or done is left alone, so `OnTerminate` is not fired twice.
  if (notice && notice->Progress == THandOver::Stage::Waiting) queue.Serve(notice, lock);
}

bool TThread::Synchronize(std::function<void()> method) {
  Lock lock(queue.Mutex);
  if (FHandOversEnded) return false;
  FHandOver = queue.Post(std::move(method), true);
  // Wakes when the method is done or when `EndHandOvers` gives the hand-over up; the latter makes
  // the result false.
  queue.Changed.wait(lock,
                     [this] { return FHandOver->Progress == THandOver::Stage::Done || !FHandOver->Awaited; });
  if (FHandOver->Error) std::rethrow_exception(std::exchange(FHandOver->Error, nullptr));
  return FHandOver->Awaited;
}

void TThread::Run() {
  std::exception_ptr failure = Attempt([this] { Execute(); });
  const Lock lock(queue.Mutex);
  // `failure` lives in the closure and not in the thread object, which `OnTerminate` may free
  // before it is reported. The event is set after posting, so whoever sees it finds the notice in
  // place.
  FNotice = queue.Post(
      [this, failure = std::move(failure)] {
        Report(Attempt([this] { Fire(OnTerminate, this); }));
        Report(failure);
      },
      false);
  FEnded.SetEvent();
}

void TThread::EndHandOvers() {
  const Lock lock(queue.Mutex);
  FHandOversEnded = true;
  // A finished hand-over keeps `Awaited`, so a worker that has not woken yet still answers true
  // and gets its exception.
  if (!FHandOver || FHandOver->Progress == THandOver::Stage::Done) return;
  queue.Withdraw(FHandOver);
  FHandOver->Awaited = false;
  queue.Changed.notify_all();
}

}  // namespace vcl
