#pragma once

#include <span>
#include <string_view>

#include "embedded/procedure/Procedure.h"

namespace embedded {

/// A procedure that every database has. It belongs to the database's owner and is listed like any other.
struct BuiltIn {
  std::string_view name;
  /// What follows the name: "(in a integer, out b varchar(10)) returns integer".
  std::string_view signature;
  NativeBody body;
};

std::span<const BuiltIn> BuiltIns();

}  // namespace embedded
