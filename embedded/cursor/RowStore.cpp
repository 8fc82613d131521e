#include "embedded/cursor/RowStore.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "embedded/Error.h"
#include "platform/windows/LargeBuffers.h"

namespace embedded {
namespace {

using namespace packed;

constexpr std::size_t kFirstChunk = 4096;
constexpr std::size_t kChunkGrowth = 8;
/// Of the chunks before the one being filled; beyond it, the oldest go to the file. So a result that is read
/// from its first row to its last holds a few megabytes, and one that goes back finds its latest rows at
/// hand.
constexpr std::size_t kMostOlderInMemory = win::kHugePage;

std::align_val_t AlignmentOf(std::size_t size) {
  return std::align_val_t{size >= win::kHugePage ? win::kHugePage : alignof(std::max_align_t)};
}

}  // namespace

void RowStore::Release::operator()(char* memory) const { operator delete(memory, AlignmentOf(size)); }

RowStore::Memory RowStore::Allocate(std::size_t size) {
  Memory memory(static_cast<char*>(operator new(size, AlignmentOf(size))), Release{size});
  win::PreferHugePages(memory.get(), size);
  return memory;
}

void RowStore::ResetChunks(std::size_t width) {
  // Only a store that has grown past its first chunk can have older chunks in memory, in the file, or read
  // back from there.
  if (FChunks.size() > 1) {
    FChunks.erase(FChunks.begin() + 1, FChunks.end());
    FOlderInMemory = 0;
    FFile = {};
    FFileSize = 0;
    FLoaded.reset();
    FLoadedMarks.clear();
    FLoadedChunk = SIZE_MAX;
  }
  if (FChunks.empty() || !FChunks[0].memory) {
    FChunks.clear();
    FChunks.push_back({Allocate(kFirstChunk), kFirstChunk});
  }
  StartFirstChunk(width);
}

void RowStore::Add(const Value& value) {
  if (FColumn == 0) FRowStart = FFree;
  // With a byte to spare for a jump at the start of the next row.
  const std::size_t room = kHead + value.data.size() + 1;
  if (std::cmp_less(FEnd - FFree, room)) AddChunk(room);
  // A row is marked when it is whole, in the chunk that it has ended up in.
  if (FColumn + 1 == FWidth) MarkRow();
  FFree = Pack(FFree, value);
  if (++FColumn == FWidth) {
    FColumn = 0;
    ++FCount;
  }
}

/// Takes the part of the row that has been added along, so that each row can be read from one chunk. All
/// that can fail comes before the first change that could not be undone.
void RowStore::AddChunk(std::size_t room) {
  // The one that is being left becomes an older one, and stays at least until the row has left it.
  SpillOldChunks(FChunks.back().size);
  const std::size_t partial = FFree - FRowStart;
  const std::size_t usual = std::min(FChunks.back().size * kChunkGrowth, win::kHugePage);
  const std::size_t size = std::max(partial + room, usual);
  Chunk next{Allocate(size), size, -1, FCount, {}};
  if (FChunks.size() == FChunks.capacity()) FChunks.reserve(2 * FChunks.size());

  Chunk& last = FChunks.back();
  FOlderInMemory += last.size;
  char* const start = next.memory.get();
  std::memcpy(start, FRowStart, partial);
  *FRowStart = static_cast<char>(Tag::Jump);
  FChunks.push_back(std::move(next));
  FRowStart = start;
  FFree = start + partial;
  FEnd = start + size;
}

void RowStore::SpillOldChunks(std::size_t leaving) {
  for (std::size_t i = 0; FOlderInMemory + leaving > kMostOlderInMemory && i + 1 < FChunks.size(); ++i) {
    Chunk& chunk = FChunks[i];
    if (!chunk.memory || i == FReadChunk) continue;
    const bool passed = FForwardOnly && FReadChunk != SIZE_MAX && i < FReadChunk;
    if (chunk.offset < 0 && !passed) {
      if (!FFile) FFile = OpenNamelessFile();
      WriteAt(FFile, {chunk.memory.get(), chunk.size}, FFileSize);
      chunk.offset = std::exchange(FFileSize, FFileSize + static_cast<std::int64_t>(chunk.size));
    }
    chunk.memory.reset();
    // Assigning `{}` would keep the capacity, half a byte a row.
    std::vector<std::size_t>().swap(chunk.marks);
    FOlderInMemory -= chunk.size;
  }
}

/// A chunk that comes back from the file finds its marks again.
void RowStore::Load(std::size_t index) {
  const Chunk& chunk = FChunks[index];
  FLoadedChunk = SIZE_MAX;
  if (!FLoaded || FLoaded.get_deleter().size < chunk.size) {
    FLoaded.reset();
    FLoaded = Allocate(chunk.size);
  }
  ReadAt(FFile, {FLoaded.get(), chunk.size}, chunk.offset);
  FLoadedMarks.clear();
  const char* at = FLoaded.get();
  for (std::size_t row = 0; row < FChunks[index + 1].firstRow - chunk.firstRow; ++row) {
    if (row % kRowsPerMark == 0) FLoadedMarks.push_back(at - FLoaded.get());
    for (std::size_t column = 0; column < FWidth; ++column) Unpack(at);
  }
  FLoadedChunk = index;
}

const char* RowStore::DataOf(std::size_t index) {
  const Chunk& chunk = FChunks[index];
  if (chunk.memory) return chunk.memory.get();
  if (chunk.offset < 0)
    throw Error(Code::CursorState,
                "The cursor reads only forward, and no longer has the rows that it passed");
  if (FLoadedChunk != index) Load(index);
  return FLoaded.get();
}

inline const char* RowStore::RowStart(std::size_t& chunk, const char* at) {
  while (static_cast<std::uint8_t>(*at) == Tag::Jump) at = DataOf(++chunk);
  return at;
}

/// The start of row `index`, which becomes the row read last. Until its end is known, the next row is found
/// as any other: so too after a failure here, since a chunk that failed to come back from the file may have
/// taken the place of the one that the next row was in.
const char* RowStore::Find(std::size_t index) {
  std::size_t chunk = FReadChunk;
  const char* at = std::exchange(FNext, nullptr);
  if (index != FNextIndex || !at) {
    // The last chunk in which the row can start; one that holds only a jump starts where the next one does.
    chunk = std::ranges::upper_bound(FChunks, index, {}, &Chunk::firstRow) - FChunks.begin() - 1;
    const char* const data = DataOf(chunk);
    const std::vector<std::size_t>& marks = FChunks[chunk].memory ? FChunks[chunk].marks : FLoadedMarks;
    const std::size_t inChunk = index - FChunks[chunk].firstRow;
    at = data + marks[inChunk / kRowsPerMark];
    for (std::size_t before = inChunk % kRowsPerMark * FWidth; before > 0; --before) Unpack(at);
  }
  at = RowStart(chunk, at);
  FReadChunk = chunk;
  return at;
}

void RowStore::Read(std::size_t index, std::span<Value> row) {
  ReadPacked(index, [&](const char* at) {
    for (Value& value : row.first(FWidth)) value = Unpack(at);
    return at;
  });
}

}  // namespace embedded
