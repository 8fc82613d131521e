#pragma once

/// SQL text, in UTF-8, as a sequence of tokens.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace embedded {

/// Names and keywords are equal without regard to the case of ASCII letters, as they are to SQLite.
bool SameName(std::string_view a, std::string_view b);

struct NameOrder {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

/// `text` between two `mark`s, with those inside it doubled.
std::string Quote(std::string_view text, char mark);
inline std::string QuoteName(std::string_view name) { return Quote(name, '"'); }

struct Token {
  enum class Kind { End, Word, QuotedName, String, Bytes, Number, HostVariable, Symbol };

  Kind kind = Kind::End;
  std::string_view text;         ///< As written.
  std::size_t hostVariable = 0;  ///< Which of the text's host variables this is, if it is one.

  /// Whether this is that keyword or symbol.
  bool Is(std::string_view word) const { return SameName(text, word); }
  /// Whether this is one of `words`, which are parted by single blanks.
  bool IsAny(std::string_view words) const;
  bool IsName() const { return kind == Kind::Word || kind == Kind::QuotedName; }
  bool IsEnd() const { return kind == Kind::End; }

  /// A name or string without its quotes, or a host variable's name, which is empty for `?`.
  std::string Unquoted() const;
};

using TokenSpan = std::span<const Token>;

/// A text with its tokens, which leave out blanks, comments and closing semicolons.
class SqlText {
 public:
  /// Throws a syntax error for a quote that is not closed.
  explicit SqlText(std::string text);
  SqlText(const SqlText&) = delete;
  SqlText& operator=(const SqlText&) = delete;

  const std::string& GetText() const { return FText; }
  TokenSpan GetTokens() const { return FTokens; }
  /// In the order of their first use. Names that are equal but for case are one variable.
  const std::vector<std::string>& GetHostVariables() const { return FHostVariables; }

 private:
  std::string FText;
  std::vector<Token> FTokens;
  std::vector<std::string> FHostVariables;
};

/// The text from the first of `tokens` to the last, as written.
std::string_view SourceOf(TokenSpan tokens);

/// A name with the owner that was written before it, if any.
struct QualifiedName {
  std::string owner;
  std::string name;
};

/// Walks over tokens that it does not own. What it expects and does not find is a syntax error.
class TokenReader {
 public:
  explicit TokenReader(TokenSpan tokens) : FTokens(tokens) {}

  /// Beyond the last token, one of the kind `End`.
  const Token& Peek(std::size_t ahead = 0) const { return At(FPosition + ahead); }
  const Token& At(std::size_t position) const;
  const Token& Next();
  bool AtEnd() const { return FPosition >= FTokens.size(); }

  std::size_t GetPosition() const { return FPosition; }
  void SetPosition(std::size_t position) { FPosition = position; }
  /// The tokens from `position` up to the next one to be read.
  TokenSpan Since(std::size_t position) const { return FTokens.subspan(position, FPosition - position); }
  TokenSpan TakeRest();

  /// Passes the keywords and symbols in `phrase`, which are parted by single blanks, if all of them follow.
  bool Accept(std::string_view phrase);
  void Expect(std::string_view phrase);
  void ExpectEnd() const;
  std::string ExpectName();
  QualifiedName ExpectQualifiedName();

  /// Passes one token, or all that a parenthesis encloses.
  void Skip();
  /// Skips up to one of `words`, the parenthesis that closes the present level, or the end.
  TokenSpan TakeUntil(std::string_view words);

  [[noreturn]] void Fail() const;

 private:
  TokenSpan FTokens;
  std::size_t FPosition = 0;
};

}  // namespace embedded
