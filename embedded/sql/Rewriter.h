#pragma once

#include <optional>
#include <string>
#include <vector>

#include "embedded/sql/Translation.h"

namespace embedded {

/// Tokens by their positions, from `first` to `last` inclusive.
struct TokenRange {
  std::size_t first = 0;
  std::size_t last = 0;
};

/// Collects changes to single tokens. All else, blanks and comments too, stays as it was written.
class Rewriter {
 public:
  explicit Rewriter(TokenSpan tokens) : FTokens(tokens), FEdits(tokens.size()) {}

  void Replace(std::size_t position, std::string text) { FEdits[position].replacement = std::move(text); }
  void Erase(TokenRange range);
  void Append(std::size_t position, std::string_view text) { FEdits[position].after += text; }
  /// Goes around whatever was added to these tokens before.
  void Wrap(TokenRange range, std::string_view before, std::string_view after);

  /// Turns the token into a `?`.
  void MakeParameter(std::size_t position, Parameter parameter);
  /// None unless the range is one parameter.
  Parameter* FindParameter(TokenRange range);

  /// The text and the parameters of the tokens before `end`.
  std::string Text(std::size_t end) const;
  std::vector<Parameter> Parameters(std::size_t end) const;

 private:
  struct Edit {
    std::string before;
    std::optional<std::string> replacement;
    std::string after;
    std::optional<Parameter> parameter;
  };

  TokenSpan FTokens;
  std::vector<Edit> FEdits;
};

}  // namespace embedded
