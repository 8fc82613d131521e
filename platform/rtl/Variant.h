#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/rtl/Bytes.h"
#include "platform/rtl/DateTime.h"
#include "platform/windows/CodePage.h"

namespace vcl {

enum TVarType : std::uint16_t {
  varEmpty = 0,
  varNull = 1,
  varSmallint = 2,
  varInteger = 3,
  varSingle = 4,
  varDouble = 5,
  varCurrency = 6,
  varDate = 7,
  varOleStr = 8,
  varError = 10,
  varBoolean = 11,
  varVariant = 12,
  varUnknown = 13,  ///< An interface.
  varShortInt = 16,
  varByte = 17,
  varWord = 18,
  varLongWord = 19,
  varInt64 = 20,
  varUInt64 = 21,
  varString = 256,  ///< 8-bit text.
  varUString = 258,
  varArray = 8192,
  varByteArray = varArray | varByte,
  varVariantArray = varArray | varVariant,
};

struct TNull {
  bool operator==(const TNull&) const = default;
};
inline constexpr TNull Null;

/// An amount of money in ten-thousandths.
struct Currency {
  std::int64_t Units = 0;
  bool operator==(const Currency&) const = default;
};

/// Text of the kind `varOleStr`.
struct OleString {
  std::string Text;
  bool operator==(const OleString&) const = default;
};

struct TVarError {
  std::int32_t Code = 0;
  bool operator==(const TVarError&) const = default;
};

/// The base of the interfaces that a Variant can hold; ask for one with `dynamic_cast`.
class IInterface {
 public:
  virtual ~IInterface() = default;
};

template <class T, class Storage>
inline constexpr bool kIsAlternative = false;
template <class T, class... Alternatives>
inline constexpr bool kIsAlternative<T, std::variant<Alternatives...>> = (std::same_as<T, Alternatives> ||
                                                                          ...);

class Variant;
using TVarArray = std::vector<Variant>;

/// A value of any of the kinds of `TVarType`; empty by default.
class Variant {
 public:
  using Storage = std::variant<std::monostate, TNull, bool, std::int8_t, std::uint8_t, std::int16_t,
                               std::uint16_t, std::int32_t, std::uint32_t, std::int64_t, std::uint64_t, float,
                               double, Currency, TDateTime, std::string, win::AnsiString, OleString, TBytes,
                               TVarArray, TVarError, std::shared_ptr<IInterface>>;

  Variant() : FValue() {}
  template <class T>
  requires kIsAlternative<T, Storage> Variant(const T& value) : FValue(std::in_place_type<T>, value) {}
  template <class T>
  requires kIsAlternative<T, Storage> Variant(T&& value)
      : FValue(std::in_place_type<T>, std::forward<T>(value)) {}
  Variant(long long value) : Variant(static_cast<std::int64_t>(value)) {}
  Variant(const char* text) : Variant(std::string(text)) {}
  Variant(std::string_view text) : FValue(std::in_place_type<std::string>, text) {}
  Variant(const Variant& other) : FValue(other.FValue) {}
  Variant(Variant&& other) noexcept : FValue(std::move(other.FValue)) {}
  Variant& operator=(const Variant& other) {
    FValue = other.FValue;
    return *this;
  }
  Variant& operator=(Variant&& other) noexcept {
    FValue = std::move(other.FValue);
    return *this;
  }
  /// A value that owns nothing, as a number, goes without a call: a read makes and drops a Variant for every
  /// value that it gives, and the storage's own destructor would find out through a table of calls that there
  /// is nothing to do.
  ~Variant() {
    if (FValue.index() >= kFirstOwning) FValue.~Storage();
  }

  TVarType GetType() const;
  bool IsEmpty() const { return GetIf<std::monostate>(); }
  bool IsNull() const { return GetIf<TNull>(); }
  /// An integer of any width, or a Boolean.
  bool IsOrdinal() const;
  /// Any of the three kinds of text.
  bool IsString() const;

  /// The value when it is held as a `T`, else none.
  template <class T>
  const T* GetIf() const {
    return std::get_if<T>(&FValue);
  }
  const Storage& GetStorage() const { return FValue; }

  // Conversions. One that has no answer raises `EVariantError`: Null, an array, a text that is no such value,
  // a number out of range. Empty gives 0 or the empty text; a fraction is rounded; True is 1 and "True".

  std::int32_t ToInteger() const {
    return GetIf<std::int32_t>() ? *GetIf<std::int32_t>() : ConvertToInteger();
  }
  std::int64_t ToInt64() const;
  double ToDouble() const { return GetIf<double>() ? *GetIf<double>() : ConvertToDouble(); }
  bool ToBoolean() const;
  TDateTime ToDateTime() const;
  /// Here a byte array converts too: it is read as ANSI text.
  std::string ToString() const&;
  std::string ToString() && {
    auto* held = std::get_if<std::string>(&FValue);
    return held ? std::move(*held) : ToString();
  }

  /// The same kind and the same value.
  bool operator==(const Variant& other) const { return FValue == other.FValue; }

  /// The alternatives before this one in `Storage` own nothing, and need no destructor.
  static constexpr std::size_t kFirstOwning = 15;

 private:
  std::int32_t ConvertToInteger() const;
  double ConvertToDouble() const;

  union {
    Storage FValue;  ///< Its destructor is left to `~Variant`.
  };
};

namespace detail {
template <std::size_t... Index>
constexpr bool OwnNothing(std::index_sequence<Index...>) {
  return (std::is_trivially_destructible_v<std::variant_alternative_t<Index, Variant::Storage>> && ...);
}
}  // namespace detail
static_assert(detail::OwnNothing(std::make_index_sequence<Variant::kFirstOwning>()));

/// An argument that is a list of values: `{1, "two"}`, `{}` or any contiguous range. It borrows them.
class TOpenArray : public std::span<const Variant> {
 public:
  TOpenArray() = default;
  TOpenArray(std::initializer_list<Variant> values) : span(values.begin(), values.size()) {}
  TOpenArray(std::span<const Variant> values) : span(values) {}
  TOpenArray(const TVarArray& values) : span(values) {}
};

}  // namespace vcl
