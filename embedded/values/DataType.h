#pragma once

/// The declared types, of which SQLite keeps nothing but the name.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace embedded {

enum class Domain : std::uint8_t {
  Unknown,  ///< Takes any value, and is described as long text.
  Null,     ///< Of a bare `null`.
  Bit,
  TinyInt,
  SmallInt,
  UnsignedSmallInt,
  Int,
  UnsignedInt,
  BigInt,
  UnsignedBigInt,
  Decimal,
  Float,
  Double,
  Date,
  Time,
  Timestamp,
  Char,
  VarChar,
  LongVarChar,
  NChar,
  NVarChar,
  LongNVarChar,
  Binary,
  VarBinary,
  LongBinary,
};

enum class Family : std::uint8_t { Any, Integer, Real, Moment, AnsiText, UnicodeText, Bytes };

struct DomainInfo {
  Domain domain;
  Family family;
  std::string_view name;
  int number;         ///< In the catalogue.
  std::int16_t code;  ///< In a describe.
  int width;          ///< Unless the declaration gives a length.
  std::int64_t least = 0;
  std::int64_t most = 0;
};

/// In the order of `Domain`.
extern const std::span<const DomainInfo> kDomains;

struct DataType {
  Domain domain = Domain::Unknown;
  int length = 0;  ///< Characters, bytes or digits; 0 is no limit.
  int scale = 0;

  /// A name that is none of ours goes by SQLite's rules of affinity.
  static DataType Parse(std::string_view declared);
  /// Varying text, or long text when `length` is 0 or too great.
  static DataType Text(std::int64_t length, bool unicode = false);

  const DomainInfo& Info() const { return kDomains[static_cast<std::size_t>(domain)]; }
  bool Is(Family family) const { return Info().family == family; }
  bool IsNumber() const { return Is(Family::Integer) || Is(Family::Real); }
  bool IsText() const { return Is(Family::AnsiText) || Is(Family::UnicodeText); }

  /// Whether values may be too long for a descriptor, and so come cut or in pieces.
  bool IsLong() const;
  int Width() const { return length > 0 ? length : Info().width; }
  /// The `sqllen` of a describe.
  std::int16_t DescribedLength() const;
  /// A declaration that parses as this type.
  std::string ToString() const;

  bool operator==(const DataType&) const = default;
};

/// A column of a table or result, or a procedure's output.
struct Column {
  std::string name;
  DataType type;
  bool nullable = true;
};

}  // namespace embedded
