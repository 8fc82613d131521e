#pragma once

/// The records that cross the edge of the Embedded-SQL client library. All text in them is 8-bit.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace esql {

/// The communication area: the caller owns it, the library leaves each call's result in it.
struct Tsqlca {
  char sqlcaid[8];        ///< "SQLCA"
  std::int32_t sqlcabc;   ///< The size of this record.
  std::int32_t sqlcode;   ///< 0, a warning (positive) or an error (negative); see `Code`.
  std::int16_t sqlerrml;  ///< The length of `sqlerrmc`.
  char sqlerrmc[70];      ///< A file name during a backup; without a terminator when it fills the field.
  std::byte library[8];   ///< The library's own.
  std::int32_t sqlerrd[6];
  std::byte reserved[10];
  char sqlstate[6];
};
static_assert(sizeof(Tsqlca) == 136 && offsetof(Tsqlca, sqlerrd) == 96);

/// The element of `sqlerrd` that holds a call's count: rows, pages or the page size.
inline constexpr std::size_t kCount = 2;

#pragma pack(push, 1)

/// Module information: the second argument of every `dbpp_` call below library version 7.
struct Tminfo {
  const std::uint16_t* sqlpp_version_ptr;
  const std::uint16_t* sqlpp_os_ptr;
  std::byte reserved[6];
};
static_assert(sizeof(Tminfo) == 22);

/// A date, a time or both. A pure time has 0 in every date field.
struct Tsqldatetime {
  std::uint16_t year;
  std::uint8_t month;         ///< 0 is January.
  std::uint8_t day_of_week;   ///< 0 is Sunday.
  std::uint16_t day_of_year;  ///< 0 is 1 January.
  std::uint8_t day;           ///< From 1.
  std::uint8_t hour;
  std::uint8_t minute;
  std::uint8_t second;
  std::int32_t microsecond;
};
static_assert(sizeof(Tsqldatetime) == 14);

#pragma pack(pop)

/// The text in a fixed field: up to the first zero byte, or all of it.
template <class View = std::string_view, std::size_t N>
View TextOf(const char (&field)[N]) {
  return {field, std::find(field, field + N, '\0')};
}

/// A column's or variable's name, cut to 30 bytes and then without a terminator.
struct Tsqlname {
  std::int16_t length;
  char data[30];
};

/// An indicator is this for NULL, 0 for a value, and positive for a value that was cut.
inline constexpr std::int16_t kNullIndicator = -1;

/// What the input describe leaves in the indicator of a procedure's argument.
inline constexpr std::uint16_t kArgumentIn = 0x4000;
inline constexpr std::uint16_t kArgumentOut = 0x8000;

/// One column or host variable. Data and indicator belong to the caller and need not be aligned.
struct Tsqlvar {
  std::int16_t sqltype;  ///< A `Type`, with `kNullable` added.
  std::int16_t sqllen;   ///< The bytes at `sqldata`, with a text's terminator or a byte string's length word.
  void* sqldata;
  void* sqlind;  ///< The 16-bit indicator, or none.
  Tsqlname sqlname;

  std::int16_t GetIndicator() const {
    std::int16_t value = 0;
    if (sqlind) std::memcpy(&value, sqlind, sizeof value);
    return value;
  }
  void SetIndicator(std::int16_t value) const {
    if (sqlind) std::memcpy(sqlind, &value, sizeof value);
  }
};
static_assert(sizeof(Tsqlvar) == 56 && offsetof(Tsqlvar, sqlname) == 24);

/// A descriptor. Only the library makes one: its `sqln` entries follow this header in the same block.
struct alignas(Tsqlvar) Tsqlda {
  std::int16_t sqln;  ///< Entries allocated.
  std::int16_t sqld;  ///< Entries in use; after a describe, entries needed, which may be more than `sqln`.

  std::span<Tsqlvar> Entries() {
    return {reinterpret_cast<Tsqlvar*>(this + 1), static_cast<std::size_t>(sqln)};
  }
  std::span<Tsqlvar> UsedEntries() { return Entries().first(std::clamp<std::int16_t>(sqld, 0, sqln)); }
};
static_assert(sizeof(Tsqlda) == 8);

/// The most entries that a descriptor has, and the most bytes that an entry holds.
inline constexpr int kMaxEntries = 32767;
inline constexpr int kMaxEntryLength = 32767;

/// One server found by `db_locate_servers`.
struct TServerInfo {
  std::int32_t reserved;
  std::int32_t port;
  const char* name;
  const char* address;
};
static_assert(sizeof(TServerInfo) == 24 && offsetof(TServerInfo, port) == 4);

}  // namespace esql
