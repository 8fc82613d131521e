/*
 * Keeps a connection's settings as plain integers, checked against a fixed table of names, initial
 * values and maximums. A value has the same index in `FValues` as its option has in `kOptions`, so
 * both stay in the table's order. Text is parsed on the way in and formatted on the way out.
 */
#include "embedded/connection/Options.h"

#include <charconv>
#include <limits>

#include "embedded/Error.h"
#include "platform/windows/Collation.h"

namespace embedded {
namespace {

/// A number from 0 to `maximum`; a switch is one that is written OFF and ON.
struct Option {
  std::string_view name;
  int initial;
  int maximum;

  bool IsSwitch() const { return maximum == 1; }
};

constexpr std::string_view kLockTimeout = "lock_timeout";
// Indexed by the stored value, so OFF must stay at 0 and ON at 1.
constexpr std::string_view kSwitchTexts[] = {"OFF", "ON"};

constexpr Option kOptions[] = {
    {"ansi_update_constraints", 0, 1},
    {"isolation_level", 1, 3},
    {kLockTimeout, 10'000, std::numeric_limits<int>::max()},
    {"row_counts", 1, 1},
};

std::size_t IndexOf(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kOptions); ++i)
    if (win::SameText(kOptions[i].name, name)) return i;
  throw Error(Code::UnknownOption, "Unknown option '" + std::string(name) + "'");
}

int ParseValue(const Option& option, std::string_view text) {
  const std::string takes = "Option '" + std::string(option.name) + "' takes ";
  // A switch takes only the words: "1" is refused for `row_counts`.
  if (option.IsSwitch()) {
    for (const int value : {0, 1})
      if (win::SameText(text, kSwitchTexts[value])) return value;
    throw Error(Code::BadArgument, takes + "ON or OFF");
  }
  int value = 0;
  const auto [end, error] = std::from_chars(text.begin(), text.end(), value);
  // The whole text must be the number: "10 ms" stops early, and an empty text or one too large for
  // an int sets `error`. For `isolation_level`, 3 passes and 4 does not.
  if (error == std::errc() && end == text.end() && value >= 0 && value <= option.maximum) return value;
  throw Error(Code::BadArgument, takes + "a number from 0 to " + std::to_string(option.maximum));
}

}  // namespace

Options::Options() {
  for (const Option& option : kOptions) FValues.push_back(option.initial);
}

std::string Options::Get(std::string_view name) const {
  const std::size_t i = IndexOf(name);
  return kOptions[i].IsSwitch() ? std::string(kSwitchTexts[FValues[i]]) : std::to_string(FValues[i]);
}

void Options::Set(std::string_view name, std::string_view value) {
  const std::size_t i = IndexOf(name);
  // `ParseValue` throws before the assignment, so a refused value leaves the old one in force.
  FValues[i] = ParseValue(kOptions[i], value);
}

std::chrono::milliseconds Options::GetLockTimeout() const {
  return std::chrono::milliseconds(FValues[IndexOf(kLockTimeout)]);
}

}  // namespace embedded
