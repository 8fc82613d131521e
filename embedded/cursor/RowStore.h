#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "embedded/values/Value.h"

namespace embedded {

/// The rows of a result, packed one after another. It allocates by the chunk, never by the row, and values
/// stay where they are until `Reset`.
class RowStore {
 public:
  /// Empties the store for rows of `width` values. The first chunk is kept, so a small result costs nothing.
  void Reset(std::size_t width);

  /// Adds the next value; every `width` of them make a row.
  void Add(const Value& value);

  std::size_t GetCount() const { return FCount; }
  std::size_t GetWidth() const { return FWidth; }

  /// Gives all values of row `index`. Reading the row after the last one read is the cheapest.
  void Read(std::size_t index, std::span<Value> row);

 private:
  struct Release {
    std::size_t size;
    void operator()(char* memory) const;
  };
  using Chunk = std::unique_ptr<char, Release>;

  static Chunk Allocate(std::size_t size);
  void AddChunk(std::size_t room);

  std::vector<Chunk> FChunks;
  char* FFree = nullptr;
  std::size_t FRoom = 0;
  std::vector<const char*> FMarks;  ///< Where every few rows start.
  std::size_t FWidth = 0;
  std::size_t FColumn = 0;  ///< Of the next value to be added.
  std::size_t FCount = 0;
  std::size_t FNextIndex = 0;  ///< The row that starts at `FNext`.
  const char* FNext = nullptr;
};

}  // namespace embedded
