#pragma once

/// The syntax of form files, for their reader.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/rtl/Bytes.h"

namespace vcl::syntax {

/// A number or a name; what it means depends on the property.
struct TWord {
  std::string Text;
};
struct TWordSet {
  std::vector<std::string> Words;
};
using TLines = std::vector<std::string>;
using TValue = std::variant<TWord, std::string, TWordSet, TLines, TBytes>;

struct TAssignment {
  int Line = 0;
  std::string Path;  ///< Such as "Font.Color".
  TValue Value;
};

struct TBlock {
  int Line = 0;
  std::string Name;  ///< May be empty.
  std::string ClassName;
  std::vector<TAssignment> Assignments;
  std::vector<TBlock> Children;
};

/// The root's block. A damaged text raises `EReadError` with its line number.
TBlock Parse(std::string_view text);

/// Raises `EReadError`.
[[noreturn]] void RaiseAtLine(int line, std::string_view message);

}  // namespace vcl::syntax
