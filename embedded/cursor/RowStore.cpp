#include "embedded/cursor/RowStore.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "platform/windows/LargeBuffers.h"

namespace embedded {
namespace {

/// The byte before each value.
namespace Tag {
enum : std::uint8_t {
  Null,
  Int16,
  Int32,
  Int64,
  Real,
  Text,       ///< A 32-bit length, then the text.
  Bytes,      ///< The same.
  Jump,       ///< The address at which the values go on.
  ShortText,  ///< This and all above it: a text whose length is the difference.
};
}

constexpr std::size_t kLongestShortText = 255 - Tag::ShortText;
/// The most that a value takes besides its text or bytes, and what a jump takes.
constexpr std::size_t kHead = 1 + sizeof(std::int64_t);
constexpr std::size_t kRowsPerMark = 16;
constexpr std::size_t kFirstChunk = 4096;
constexpr std::size_t kChunkGrowth = 8;

template <class T>
char* Put(char* at, std::uint8_t tag, T value) {
  *at = static_cast<char>(tag);
  std::memcpy(at + 1, &value, sizeof value);
  return at + 1 + sizeof value;
}

template <class T>
T Take(const char*& at) {
  T value;
  std::memcpy(&value, std::exchange(at, at + sizeof value), sizeof value);
  return value;
}

char* Pack(char* at, const Value& value) {
  switch (value.kind) {
    case Value::Kind::Null: *at = Tag::Null; return at + 1;
    case Value::Kind::Integer:
      if (std::in_range<std::int16_t>(value.integer)) return Put<std::int16_t>(at, Tag::Int16, value.integer);
      if (std::in_range<std::int32_t>(value.integer)) return Put<std::int32_t>(at, Tag::Int32, value.integer);
      return Put(at, Tag::Int64, value.integer);
    case Value::Kind::Real: return Put(at, Tag::Real, value.real);
    default:
      if (value.IsText() && value.data.size() <= kLongestShortText)
        *at++ = static_cast<char>(Tag::ShortText + value.data.size());
      else
        at = Put<std::uint32_t>(at, value.IsText() ? Tag::Text : Tag::Bytes, value.data.size());
      return std::copy(value.data.begin(), value.data.end(), at);
  }
}

inline Value Unpack(const char*& at) {
  const auto data = [&](std::size_t size) { return std::string_view(std::exchange(at, at + size), size); };
  auto tag = Take<std::uint8_t>(at);
  if (tag == Tag::Jump) {
    at = Take<const char*>(at);
    tag = Take<std::uint8_t>(at);
  }
  switch (tag) {
    case Tag::Null: return {};
    case Tag::Int16: return Value::OfInteger(Take<std::int16_t>(at));
    case Tag::Int32: return Value::OfInteger(Take<std::int32_t>(at));
    case Tag::Int64: return Value::OfInteger(Take<std::int64_t>(at));
    case Tag::Real: return Value::OfReal(Take<double>(at));
    case Tag::Text: return Value::OfText(data(Take<std::uint32_t>(at)));
    case Tag::Bytes: return Value::OfBytes(data(Take<std::uint32_t>(at)));
    default: return Value::OfText(data(tag - Tag::ShortText));
  }
}

std::align_val_t AlignmentOf(std::size_t size) {
  return std::align_val_t{size >= win::kHugePage ? win::kHugePage : alignof(std::max_align_t)};
}

}  // namespace

void RowStore::Release::operator()(char* memory) const { operator delete(memory, AlignmentOf(size)); }

RowStore::Chunk RowStore::Allocate(std::size_t size) {
  Chunk chunk(static_cast<char*>(operator new(size, AlignmentOf(size))), Release{size});
  win::PreferHugePages(chunk.get(), size);
  return chunk;
}

void RowStore::Reset(std::size_t width) {
  if (FChunks.empty()) FChunks.push_back(Allocate(kFirstChunk));
  if (FChunks.size() > 1) {
    FChunks.resize(1);
    FMarks = std::vector<const char*>();
  }
  FMarks.clear();
  FNext = FFree = FChunks[0].get();
  FRoom = kFirstChunk;
  FWidth = width;
  FColumn = FCount = FNextIndex = 0;
}

void RowStore::AddChunk(std::size_t room) {
  const std::size_t usual = std::min(FChunks.back().get_deleter().size * kChunkGrowth, win::kHugePage);
  const std::size_t size = std::max(room, usual);
  char* const start = FChunks.emplace_back(Allocate(size)).get();
  Put(FFree, Tag::Jump, start);
  FFree = start;
  FRoom = size;
}

void RowStore::Add(const Value& value) {
  if (FColumn == 0 && FCount % kRowsPerMark == 0) FMarks.push_back(FFree);
  const std::size_t roomWithJump = kHead + value.data.size() + kHead;
  if (FRoom < roomWithJump) AddChunk(roomWithJump);
  char* const end = Pack(FFree, value);
  FRoom -= end - FFree;
  FFree = end;
  if (++FColumn == FWidth) {
    FColumn = 0;
    ++FCount;
  }
}

void RowStore::Read(std::size_t index, std::span<Value> row) {
  const char* at = FNext;
  if (index != FNextIndex) {
    at = FMarks[index / kRowsPerMark];
    for (std::size_t before = index % kRowsPerMark * FWidth; before > 0; --before) Unpack(at);
  }
  for (Value& value : row.first(FWidth)) value = Unpack(at);
  FNext = at;
  FNextIndex = index + 1;
}

}  // namespace embedded
