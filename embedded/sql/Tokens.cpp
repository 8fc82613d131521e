#include "embedded/sql/Tokens.h"

#include <algorithm>
#include <map>
#include <utility>

#include "embedded/Error.h"
#include "platform/windows/Collation.h"
#include "platform/windows/Unicode.h"

namespace embedded {
namespace {

using Kind = Token::Kind;

constexpr std::size_t kQuotedInErrors = 40;

unsigned char Lower(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsQuote(char c) { return c == '"' || c == '`' || c == '['; }
bool IsLetter(char c) { return (Lower(c) >= 'a' && Lower(c) <= 'z') || c == '_' || (c & 0x80); }
/// As in SQLite, "@" begins a name but does not continue one.
bool StartsWord(char c) { return IsLetter(c) || c == '@'; }
bool ContinuesWord(char c) { return IsLetter(c) || IsDigit(c) || c == '$'; }
bool StartsVariable(char c) { return c == '@' || c == ':' || c == '#' || c == '$'; }

/// Removes the first of the blank-parted `words` and returns it.
std::string_view TakeWord(std::string_view& words) {
  const std::string_view word = words.substr(0, words.find(' '));
  words.remove_prefix(std::min(word.size() + 1, words.size()));
  return word;
}

std::size_t LengthThrough(std::string_view text, std::string_view mark, std::size_t from) {
  const std::size_t found = text.find(mark, from);
  return found == text.npos ? text.size() : found + mark.size();
}

std::size_t GapLength(std::string_view text) {
  if (text.starts_with("--")) return LengthThrough(text, "\n", 2);
  if (text.starts_with("/*")) return LengthThrough(text, "*/", 2);
  return IsBlank(text[0]) ? 1 : 0;
}

std::size_t WordLength(std::string_view text) {
  return std::ranges::find_if_not(text, ContinuesWord) - text.begin();
}

std::size_t QuotedLength(std::string_view text) {
  const char mark = text[0] == '[' ? ']' : text[0];
  for (std::size_t at = text.find(mark, 1); at != text.npos; at = text.find(mark, at + 2))
    if (mark == ']' || at + 1 == text.size() || text[at + 1] != mark) return at + 1;
  throw Error(Code::Syntax, "Syntax error: a quote is not closed");
}

std::size_t NumberLength(std::string_view text) {
  const bool hexadecimal = text.size() > 1 && Lower(text[1]) == 'x';
  std::size_t length = 1;
  for (; length < text.size(); ++length) {
    const char c = text[length];
    const bool exponentSign = (c == '+' || c == '-') && Lower(text[length - 1]) == 'e' && !hexadecimal;
    if (!ContinuesWord(c) && c != '.' && !exponentSign) break;
  }
  return length;
}

/// How far SQLite reads a variable that begins with one of "@:#$": its name may hold "::", and may end in a
/// part in brackets that runs to the first ")" or blank, strings and all.
std::size_t SqliteVariableLength(std::string_view text) {
  std::size_t at = 1;
  for (std::size_t letters = 0; at < text.size(); ++at) {
    if (ContinuesWord(text[at])) {
      ++letters;
    } else if (text[at] == '(' && letters > 0) {
      while (++at < text.size() && !IsBlank(text[at]) && text[at] != ')') {
      }
      return std::min(at + 1, text.size());
    } else if (text.substr(at, 2) == "::") {
      ++at;
    } else {
      break;
    }
  }
  return at;
}

/// A variable that SQLite would read further than this library does would hide what follows from it.
void RefuseLongerVariable(std::string_view text) {
  if (SqliteVariableLength(text) > 1 + WordLength(text.substr(1)))
    throw Error(Code::Syntax, "Syntax error near " + Quote(win::TruncateUtf8(text, kQuotedInErrors), '\'') +
                                  ": a variable name is followed by \"(\" or \"::\"");
}

Token FirstToken(std::string_view text) {
  const auto token = [&](Kind kind, std::size_t length) { return Token{kind, text.substr(0, length)}; };
  const char first = text[0];
  const char second = text.size() > 1 ? text[1] : '\0';
  if (StartsVariable(first) && ContinuesWord(second)) RefuseLongerVariable(text);

  if (first == '\'') return token(Kind::String, QuotedLength(text));
  if (IsQuote(first)) return token(Kind::QuotedName, QuotedLength(text));
  if (Lower(first) == 'x' && second == '\'') return token(Kind::Bytes, 1 + QuotedLength(text.substr(1)));
  if (StartsWord(first)) return token(Kind::Word, 1 + WordLength(text.substr(1)));
  if (IsDigit(first) || (first == '.' && IsDigit(second))) return token(Kind::Number, NumberLength(text));
  if (first == '?') return token(Kind::HostVariable, 1);
  if (first == ':' && (IsQuote(second) || second == '\''))
    return token(Kind::HostVariable, 1 + QuotedLength(text.substr(1)));
  if (first == ':' && ContinuesWord(second)) return token(Kind::HostVariable, 1 + WordLength(text.substr(1)));
  for (const std::string_view symbol : {"->>", "->", "||", "<=", ">=", "<>", "!=", "==", "<<", ">>"})
    if (text.starts_with(symbol)) return token(Kind::Symbol, symbol.size());
  return token(Kind::Symbol, 1);
}

}  // namespace

bool SameName(std::string_view a, std::string_view b) { return std::ranges::equal(a, b, {}, Lower, Lower); }

bool NameOrder::operator()(std::string_view a, std::string_view b) const {
  return std::ranges::lexicographical_compare(a, b, {}, Lower, Lower);
}

std::string Quote(std::string_view text, char mark) {
  std::string quoted(1, mark);
  for (const char c : text) quoted.append(c == mark ? 2 : 1, c);
  return quoted += mark;
}

bool Token::IsAny(std::string_view words) const {
  while (!words.empty())
    if (Is(TakeWord(words))) return true;
  return false;
}

std::string Token::Unquoted() const {
  const std::string_view written = text.substr(kind == Kind::HostVariable ? 1 : 0);
  if (written.empty() || !(IsQuote(written[0]) || written[0] == '\'')) return std::string(written);
  std::string plain;
  for (std::size_t i = 1; i + 1 < written.size(); ++i) {
    plain += written[i];
    if (written[i] == written.back()) ++i;
  }
  return plain;
}

SqlText::SqlText(std::string text) : FText(std::move(text)) {
  for (std::string_view rest = FText; !rest.empty();) {
    const std::size_t gap = GapLength(rest);
    rest.remove_prefix(gap > 0 ? gap : FTokens.emplace_back(FirstToken(rest)).text.size());
  }
  while (!FTokens.empty() && FTokens.back().Is(";")) FTokens.pop_back();

  std::map<std::string, std::size_t> numbers;
  for (Token& token : FTokens) {
    if (token.kind != Kind::HostVariable) continue;
    const std::string name = token.Unquoted();
    token.hostVariable = FHostVariables.size();
    if (!name.empty())
      token.hostVariable = numbers.emplace(win::UpperCase(name), token.hostVariable).first->second;
    if (token.hostVariable == FHostVariables.size()) FHostVariables.push_back(name.empty() ? "?" : name);
  }
}

std::string_view SourceOf(TokenSpan tokens) {
  if (tokens.empty()) return {};
  return {tokens.front().text.begin(), tokens.back().text.end()};
}

const Token& TokenReader::At(std::size_t position) const {
  static constexpr Token kEnd;
  return position < FTokens.size() ? FTokens[position] : kEnd;
}

const Token& TokenReader::Next() {
  if (AtEnd()) Fail();
  return FTokens[FPosition++];
}

TokenSpan TokenReader::TakeRest() { return FTokens.subspan(std::exchange(FPosition, FTokens.size())); }

bool TokenReader::Accept(std::string_view phrase) {
  std::size_t count = 0;
  while (!phrase.empty())
    if (!Peek(count++).Is(TakeWord(phrase))) return false;
  FPosition += count;
  return true;
}

void TokenReader::Expect(std::string_view phrase) {
  if (!Accept(phrase)) Fail();
}

void TokenReader::ExpectEnd() const {
  if (!AtEnd()) Fail();
}

std::string TokenReader::ExpectName() {
  // SQLite takes a string for a name where nothing else could be meant.
  if (!Peek().IsName() && Peek().kind != Kind::String) Fail();
  return Next().Unquoted();
}

QualifiedName TokenReader::ExpectQualifiedName() {
  std::string first = ExpectName();
  if (!Accept(".")) return {"", std::move(first)};
  return {std::move(first), ExpectName()};
}

void TokenReader::Skip() {
  int depth = 0;
  do {
    const Token& token = Next();
    depth += token.Is("(") - token.Is(")");
  } while (depth > 0);
}

TokenSpan TokenReader::TakeUntil(std::string_view words) {
  const std::size_t start = FPosition;
  while (!AtEnd() && !Peek().Is(")") && !Peek().IsAny(words)) Skip();
  return Since(start);
}

void TokenReader::Fail() const {
  if (AtEnd()) throw Error(Code::Syntax, "Syntax error: the statement ends too soon");
  throw Error(Code::Syntax,
              "Syntax error near " + Quote(win::TruncateUtf8(Peek().text, kQuotedInErrors), '\''));
}

}  // namespace embedded
