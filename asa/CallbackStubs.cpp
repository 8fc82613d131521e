/// All of Kestrune's machine code.
///
/// No callback has more than five arguments, so the register of a sixth, r9, is free. A stub loads the
/// address of its bound method into it and jumps, by way of its block, to an adapter that is declared with
/// six parameters. The library's arguments and return address stay as they are.

#include "asa/CallbackStubs.h"

#include <array>
#include <cstddef>
#include <new>
#include <system_error>

#include "asa/Errors.h"

#if !defined(__x86_64__) || defined(__ILP32__) || defined(_WIN32)
#error "Kestrune's callback stubs are x86-64 machine code for the System V calling convention."
#endif

namespace kestrune {

struct TThunk {
  std::uint8_t Landing[4] = {0xF3, 0x0F, 0x1E, 0xFA};           // endbr64
  std::uint8_t LoadMethod[7] = {0x4C, 0x8D, 0x0D, 5, 0, 0, 0};  // lea r9, [rip + 5]
  std::uint8_t Jump = 0xE9;                                     // jmp to the block's shared code
  std::int32_t JumpOffset;
  union {
    TBoundMethod Method;  ///< While in use.
    TThunk* NextFree;
  };
};
static_assert(offsetof(TThunk, JumpOffset) == 12 && offsetof(TThunk, Method) == 16);

namespace {

struct TThunkBlock {
  std::uint8_t Jump[8] = {0xFF, 0x25, 2, 0, 0, 0};  // jmp [rip + 2]; the adapter may be too far for an offset
  esql::AnyCallback Adapter;
  std::array<TThunk, TCallbackPool::kStubsPerBlock> Thunks;
};
static_assert(offsetof(TThunkBlock, Adapter) == 8);

/// The operand of a relative jump at `source`, which counts from the end of the instruction.
std::int32_t ThunkJumpOffset(const std::uint8_t* source, const std::uint8_t* target) {
  constexpr int kJumpSize = 5;
  return static_cast<std::int32_t>(target - source - kJumpSize);
}

using TUnused = std::uintptr_t;

template <class Record>
Record Deliver(const TBoundMethod& method, Record record) {
  method.Code(method.Object, &record);
  return record;
}

void SqlcaCallbackAdapter(esql::Tsqlca* sqlca, TUnused, TUnused, TUnused, TUnused,
                          const TBoundMethod& method) {
  Deliver(method, TSqlcaCall{sqlca});
}

void MessageCallbackAdapter(esql::Tsqlca* sqlca, esql::MessageType type, std::int32_t code,
                            std::uint16_t length, const char* text, const TBoundMethod& method) {
  Deliver(method, TMessageCall{sqlca, type, code, length, text});
}

void ConnDroppedCallbackAdapter(esql::Tsqlca* sqlca, const void* value, TUnused, TUnused, TUnused,
                                const TBoundMethod& method) {
  Deliver(method, TConnDroppedCall{sqlca, value});
}

void DebugCallbackAdapter(esql::Tsqlca* sqlca, const char* text, TUnused, TUnused, TUnused,
                          const TBoundMethod& method) {
  Deliver(method, TDebugCall{sqlca, text});
}

std::int32_t LocateCallbackAdapter(esql::Tsqlca* sqlca, const esql::TServerInfo* server, void* userData,
                                   TUnused, TUnused, const TBoundMethod& method) {
  return Deliver(method, TLocateCall{sqlca, server, userData}).Result;
}

esql::AnyCallback AdapterOf(TCallbackKind kind) {
  const auto any = [](auto adapter) { return reinterpret_cast<esql::AnyCallback>(adapter); };
  switch (kind) {
    case TCallbackKind::Sqlca: return any(SqlcaCallbackAdapter);
    case TCallbackKind::Message: return any(MessageCallbackAdapter);
    case TCallbackKind::ConnDropped: return any(ConnDroppedCallbackAdapter);
    case TCallbackKind::Debug: return any(DebugCallbackAdapter);
    case TCallbackKind::Locate: break;
  }
  return any(LocateCallbackAdapter);
}

}  // namespace

TCallbackStub TCallbackPool::AllocCallbackThunk(TBoundMethod method) {
  const std::scoped_lock lock(FMutex);
  if (!FFreeList) AddBlock();
  TThunk* thunk = FFreeList;
  FFreeList = thunk->NextFree;
  thunk->Method = method;
  return {thunk, {this}};
}

void TCallbackPool::AddBlock() {
  try {
    FBlocks.emplace_front(sizeof(TThunkBlock));
  } catch (const std::system_error& error) {
    throw EAsaException(error.what());
  }
  auto* block = new (FBlocks.front().Bytes().data()) TThunkBlock{.Adapter = AdapterOf(FKind)};
  for (TThunk& thunk : block->Thunks) {
    thunk.JumpOffset = ThunkJumpOffset(&thunk.Jump, block->Jump);
    thunk.NextFree = FFreeList;
    FFreeList = &thunk;
  }
}

void TCallbackPool::ReleaseCallbackThunk(TThunk* thunk) {
  const std::scoped_lock lock(FMutex);
  thunk->NextFree = FFreeList;
  FFreeList = thunk;
}

void TThunkReleaser::operator()(TThunk* thunk) const { Pool->ReleaseCallbackThunk(thunk); }

}  // namespace kestrune
