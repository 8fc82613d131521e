#pragma once

/// The client library's callbacks carry nothing that tells one session from another. So each registration
/// gets an entry address of its own: a stub, a few instructions that pass a bound method on to an adapter.

#include <forward_list>
#include <memory>
#include <mutex>

#include "platform/esql/EntryPoints.h"
#include "platform/windows/ExecutableMemory.h"

namespace kestrune {

// What the library passes to each kind of callback.

struct TSqlcaCall {
  esql::Tsqlca* Sqlca;
};
struct TMessageCall {
  esql::Tsqlca* Sqlca;
  esql::MessageType Type;
  std::int32_t Code;
  std::uint16_t Length;
  const char* Text;
};
struct TConnDroppedCall {
  esql::Tsqlca* Sqlca;
  const void* Value;
};
struct TDebugCall {
  esql::Tsqlca* Sqlca;
  const char* Text;
};
struct TLocateCall {
  esql::Tsqlca* Sqlca;
  const esql::TServerInfo* Server;
  void* UserData;
  std::int32_t Result = 1;  ///< 0 ends the enumeration.
};

/// The code is given the object and one of the records above.
struct TBoundMethod {
  void (*Code)(void* object, void* record) noexcept;
  void* Object;
};

enum class TCallbackKind { Sqlca, Message, ConnDropped, Debug, Locate };

class TCallbackPool;
struct TThunk;

struct TThunkReleaser {
  void operator()(TThunk* thunk) const;
  TCallbackPool* Pool = nullptr;
};
/// Goes back to its pool, so it must be kept for as long as the library may call it.
using TCallbackStub = std::unique_ptr<TThunk, TThunkReleaser>;

/// The stub's entry, as a function of the type that its kind of callback has.
template <class Callback>
Callback EntryOf(const TCallbackStub& stub) {
  return reinterpret_cast<Callback>(stub.get());
}

/// The stubs for one kind of callback. It outlives them, and is for any thread.
class TCallbackPool {
 public:
  static constexpr int kStubsPerBlock = 314;

  explicit TCallbackPool(TCallbackKind kind) : FKind(kind) {}
  ~TCallbackPool() { FreeCallbackThunkBlocks(); }

  /// Takes the stub released last. Raises when a new block is needed and the system refuses it.
  TCallbackStub AllocCallbackThunk(TBoundMethod method);

 private:
  friend struct TThunkReleaser;

  void AddBlock();
  void ReleaseCallbackThunk(TThunk* thunk);
  void FreeCallbackThunkBlocks() { FBlocks.clear(); }

  TCallbackKind FKind;
  std::mutex FMutex;
  TThunk* FFreeList = nullptr;
  std::forward_list<win::ExecutableMemory> FBlocks;
};

}  // namespace kestrune
