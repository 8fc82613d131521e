/// The allocators of descriptors. One block holds the header, the entries and their indicators.

#include <cstdlib>

#include "platform/esql/EntryPoints.h"

namespace esql {
namespace {

Tsqlda* Allocate(std::uint32_t entries, std::size_t indicatorSize) {
  if (entries > kMaxEntries) return nullptr;
  auto* sqlda =
      static_cast<Tsqlda*>(std::calloc(1, sizeof(Tsqlda) + entries * (sizeof(Tsqlvar) + indicatorSize)));
  if (sqlda) sqlda->sqln = static_cast<std::int16_t>(entries);
  return sqlda;
}

void FreeData(std::span<Tsqlvar> entries) {
  for (Tsqlvar& entry : entries) {
    std::free(entry.sqldata);
    entry.sqldata = nullptr;
  }
}

}  // namespace

Tsqlda* alloc_sqlda(std::uint32_t entries) {
  Tsqlda* sqlda = Allocate(entries, sizeof(std::int16_t));
  if (!sqlda) return nullptr;
  auto* indicator = reinterpret_cast<std::int16_t*>(sqlda->Entries().data() + entries);
  for (Tsqlvar& entry : sqlda->Entries()) entry.sqlind = indicator++;
  return sqlda;
}

void free_sqlda(Tsqlda* sqlda) { std::free(sqlda); }

Tsqlda* alloc_sqlda_noind(std::uint32_t entries) { return Allocate(entries, 0); }

void free_sqlda_noind(Tsqlda* sqlda) { std::free(sqlda); }

Tsqlda* fill_sqlda(Tsqlda* sqlda) {
  if (!sqlda) return nullptr;
  const std::span<Tsqlvar> entries = sqlda->UsedEntries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    entries[i].sqldata = std::calloc(1, std::max<std::int16_t>(entries[i].sqllen, 1));
    if (!entries[i].sqldata) {
      FreeData(entries.first(i));
      return nullptr;
    }
  }
  return sqlda;
}

void free_filled_sqlda(Tsqlda* sqlda) {
  if (sqlda) FreeData(sqlda->Entries());
  std::free(sqlda);
}

}  // namespace esql
