#pragma once

#include <cstdint>
#include <initializer_list>

namespace vcl {

/// A set of the values 0 to 31 of an enumeration.
template <class Enum>
class Set {
 public:
  using Element = Enum;

  constexpr Set() = default;
  constexpr Set(std::initializer_list<Enum> values) {
    for (const Enum value : values) Include(value);
  }

  constexpr bool Contains(Enum value) const { return FBits & Bit(value); }
  constexpr bool IsEmpty() const { return FBits == 0; }
  constexpr void Include(Enum value) { FBits |= Bit(value); }
  constexpr void Exclude(Enum value) { FBits &= ~Bit(value); }

  /// Bit n stands for the value n.
  constexpr std::uint32_t ToBits() const { return FBits; }
  static constexpr Set FromBits(std::uint32_t bits) {
    Set set;
    set.FBits = bits;
    return set;
  }

  constexpr bool operator==(const Set&) const = default;

 private:
  static constexpr std::uint32_t Bit(Enum value) { return std::uint32_t{1} << static_cast<int>(value); }

  std::uint32_t FBits = 0;
};

}  // namespace vcl
