#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "embedded/storage/File.h"
#include "embedded/values/PackedValues.h"
#include "embedded/values/Value.h"

namespace embedded {

/// The rows of a result, packed one after another. It allocates by the chunk, never by the row, and keeps
/// only the newest few megabytes in memory: older chunks go to a temporary file that has no name, so that
/// nothing of it outlives the process, and come back from there when they are read.
class RowStore {
 public:
  /// Empties the store for rows of `width` values. The first chunk is kept, so a small result costs nothing.
  void Reset(std::size_t width) {
    // In line for a store that holds its first chunk alone, as that of each lookup does.
    if (FChunks.size() == 1 && FChunks[0].memory) [[likely]]
      return StartFirstChunk(width);
    ResetChunks(width);
  }
  /// For rows that are read from the first to the last: the chunks before that of the row read last are
  /// dropped rather than kept in the file, so the store needs no more room however many rows pass through it.
  /// Kept across `Reset`.
  void SetForwardOnly(bool forwardOnly) { FForwardOnly = forwardOnly; }
  /// Gives back the memory of a large result, as `Reset` does. A store that holds only its first chunk has
  /// none to give back, and keeps its rows until the next `Reset`, which each use of a store begins with.
  void GiveBackMemory() {
    if (FChunks.size() > 1) Reset(0);
  }

  /// Adds the next value; every `width` of them make a row. Throws when no memory or no file can take a
  /// chunk, and then leaves the store as it was before the call.
  void Add(const Value& value);
  /// Adds a whole row, between whole rows: `valueOf(i)` gives its `i`th value, which need stay only until the
  /// next is asked for, and is packed as it comes. This is what a result's reading does for each of its rows.
  /// Throws as `Add` does, or what `valueOf` throws, and then adds nothing.
  template <class ValueOf>
  void AddRow(ValueOf valueOf);

  std::size_t GetCount() const { return FCount; }
  std::size_t GetWidth() const { return FWidth; }

  /// Gives all values of row `index`. They stay where they are until the next `Read`, `ReadPacked` or
  /// `Reset`. Reading the row after the last one read is the cheapest. A row that forward reading has dropped
  /// is a `Code::CursorState`.
  void Read(std::size_t index, std::span<Value> row);
  /// As `Read`, for a reader that takes the row's values as they are packed (see `PackedValues.h`), which
  /// spares it making them into `Value`s: `take` is given the start of the row and gives back its end. What
  /// `take` throws leaves the store as it was.
  template <class Take>
  void ReadPacked(std::size_t index, Take take) {
    // The row after the one read last is the commonest, and starts where that one ended, in the same chunk.
    const bool next = index == FNextIndex && FNext && static_cast<std::uint8_t>(*FNext) != packed::Tag::Jump;
    const char* const end = take(next ? std::exchange(FNext, nullptr) : Find(index));
    FNext = end;
    FNextIndex = index + 1;
  }

 private:
  static constexpr std::size_t kRowsPerMark = 16;

  struct Release {
    std::size_t size;
    void operator()(char* memory) const;
  };
  using Memory = std::unique_ptr<char, Release>;

  /// In memory, in the file, or both.
  struct Chunk {
    Memory memory;
    std::size_t size;
    std::int64_t offset = -1;  ///< In the file.
    std::size_t firstRow = 0;  ///< The first that starts in it; none does in one that holds only a jump.
    std::vector<std::size_t> marks;  ///< Where every few of its rows start, while it is in memory.
  };
  // So that a chunk can join the list once nothing can fail any more.
  static_assert(std::is_nothrow_move_constructible_v<Chunk>);

  static Memory Allocate(std::size_t size);
  /// Leaves the first chunk alone in the list, in memory.
  [[gnu::noinline]] void ResetChunks(std::size_t width);
  /// With the rows of the first chunk forgotten, starts there.
  void StartFirstChunk(std::size_t width) {
    FChunks[0].offset = -1;
    FChunks[0].marks.clear();
    FFree = FRowStart = FChunks[0].memory.get();
    FEnd = FFree + FChunks[0].size;
    FWidth = width;
    FColumn = FCount = FNextIndex = 0;
    // The first row starts where the first chunk does, so that reading it needs no search, as the next row of
    // a forward read needs none; the chunk is then the one whose values must stay.
    FReadChunk = 0;
    FNext = FFree;
  }
  void AddChunk(std::size_t room);
  void MarkRow();
  void SpillOldChunks(std::size_t leaving);
  void Load(std::size_t chunk);
  const char* DataOf(std::size_t chunk);
  const char* RowStart(std::size_t& chunk, const char* at);
  const char* Find(std::size_t index);

  std::vector<Chunk> FChunks;
  std::size_t FOlderInMemory = 0;  ///< Bytes of the chunks before the last that are in memory.
  File FFile;
  std::int64_t FFileSize = 0;
  Memory FLoaded;  ///< A chunk read back from the file.
  std::vector<std::size_t> FLoadedMarks;
  std::size_t FLoadedChunk = SIZE_MAX;

  char* FFree = nullptr;
  const char* FEnd = nullptr;  ///< Of the chunk that `FFree` is in.
  char* FRowStart = nullptr;   ///< Of the row being added. A row never spans two chunks.
  std::size_t FWidth = 0;
  std::size_t FColumn = 0;  ///< Of the next value to be added.
  std::size_t FCount = 0;
  bool FForwardOnly = false;

  std::size_t FReadChunk = SIZE_MAX;  ///< Of the row read last, whose values must stay.
  std::size_t FNextIndex = 0;         ///< The row that starts at `FNext`.
  const char* FNext = nullptr;
};

/// Of the row at `FRowStart`, which is to be the `FCount`th, in the chunk that it is in.
inline void RowStore::MarkRow() {
  if (Chunk& chunk = FChunks.back(); (FCount - chunk.firstRow) % kRowsPerMark == 0)
    chunk.marks.push_back(static_cast<std::size_t>(FRowStart - chunk.memory.get()));
}

template <class ValueOf>
void RowStore::AddRow(ValueOf valueOf) {
  FRowStart = FFree;
  try {
    // Where the next value goes stays at hand while the values come, and is stored only for a new chunk.
    char* free = FFree;
    for (std::size_t i = 0; i < FWidth; ++i) {
      // With a byte to spare for a jump at the start of the next row.
      free = packed::Pack(free, valueOf(i), [&](char* at, std::size_t bytes) {
        if (const std::size_t room = packed::kHead + bytes + 1; std::cmp_less(FEnd - at, room)) [[unlikely]] {
          FFree = at;
          AddChunk(room);
          return FFree;
        }
        return at;
      });
    }
    FFree = free;
    // A row is marked once it is whole, in the chunk that it has ended up in.
    MarkRow();
  } catch (...) {
    FFree = FRowStart;
    throw;
  }
  ++FCount;
}

}  // namespace embedded
