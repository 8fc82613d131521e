#include "core/SqlScanner.h"

#include <algorithm>

#include "platform/windows/Collation.h"

namespace kestrune {
namespace {

constexpr std::string_view kSeparators = " \t\r\n,";
constexpr std::string_view kQuotes = "\"'`[";
constexpr std::string_view kComparison = "<=>";
constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kNumber = "0123456789.";
constexpr std::string_view kBrackets = "()";
constexpr std::size_t npos = std::string_view::npos;

struct TKeyword {
  std::string_view Word;
  TSqlTokenKind Kind;
  std::string_view Second;  ///< The word that must follow, if any.
};

constexpr TKeyword kKeywords[] = {
    {"ASC", stkAscending},   {"ASCENDING", stkAscending},
    {"DESC", stkDescending}, {"DESCENDING", stkDescending},
    {"SELECT", stkSelect},   {"FROM", stkFrom},
    {"WHERE", stkWhere},     {"GROUP", stkGroupBy, "BY"},
    {"HAVING", stkHaving},   {"UNION", stkUnion},
    {"PLAN", stkPlan},       {"ORDER", stkOrderBy, "BY"},
    {"AND", stkAnd},         {"FOR", stkForUpdate, "UPDATE"},
    {"OR", stkOr},           {"LIKE", stkLike},
    {"NULL", stkValue},
};

bool IsIn(char c, std::string_view characters) { return characters.find(c) != npos; }

char ClosingQuote(char quote) { return quote == '[' ? ']' : quote; }

}  // namespace

std::size_t CommentLength(std::string_view text) {
  if (text.starts_with("//") || text.starts_with("--"))
    return std::min(text.find_first_of("\r\n"), text.size());
  if (!text.starts_with("/*")) return 0;
  const std::size_t end = text.find("*/", 2);
  return end == npos ? text.size() : end + 2;
}

TSqlToken TSqlScanner::ScanSQLToken() {
  TSqlToken token = Cut();
  if (token.Kind == stkUnknown) token.Kind = Classify(token.Text);
  if (token.Kind >= stkSelect && token.Kind <= stkForUpdate) FSection = token.Kind;
  return token;
}

TSqlToken TSqlScanner::Take(TSqlTokenKind kind, std::size_t length) {
  TSqlToken token{kind, std::string(FRest.substr(0, length))};
  FRest.remove_prefix(token.Text.size());
  if (kind != stkComment) CountBrackets(token.Text);
  return token;
}

void TSqlScanner::CountBrackets(std::string_view code) {
  for (const char c : code) {
    if (c == '(') ++FDepth;
    if (c == ')' && FDepth > 0) --FDepth;
  }
}

TSqlToken TSqlScanner::Cut() {
  bool afterPoint = false;
  for (; !FRest.empty() && (FRest[0] == '.' || IsIn(FRest[0], kSeparators)); FRest.remove_prefix(1))
    afterPoint |= FRest[0] == '.';

  if (FRest.empty()) return {stkEnd};
  if (const std::size_t length = CommentLength(FRest)) return Take(stkComment, length);
  if (IsIn(FRest[0], kDigits)) return Take(stkNumber, FRest.find_first_not_of(kNumber));
  if (IsIn(FRest[0], kComparison)) return Take(stkPredicate, FRest.find_first_not_of(kComparison));
  const bool bracketsApart = FBrackets == TSqlBrackets::Apart;
  if (bracketsApart && IsIn(FRest[0], kBrackets)) return Take(stkBracket, 1);

  std::size_t length = 0;
  for (; length < FRest.size(); ++length) {
    const std::string_view here = FRest.substr(length);
    if (IsIn(here[0], kSeparators) || CommentLength(here) || (bracketsApart && IsIn(here[0], kBrackets)))
      break;
    if (here[0] == '.') return Take(stkTableName, length);
    if (here.starts_with(":=")) return Take(stkAssign, length + 2);
    // A quote that is never closed is an ordinary character.
    if (const std::size_t close = IsIn(here[0], kQuotes) ? here.find(ClosingQuote(here[0]), 1) : npos;
        close != npos) {
      CountBrackets(FRest.substr(0, length));
      FRest = here.substr(close + 1);
      return {afterPoint               ? stkFieldName
              : FRest.starts_with('.') ? stkTableName
                                       : stkValue,
              std::string(length == 0 ? here.substr(1, close - 1) : "")};
    }
  }
  if (FSection == stkSelect && FRest.substr(0, length) == "*") return Take(stkAllFields, length);
  return Take(afterPoint ? stkFieldName : stkUnknown, length);
}

TSqlTokenKind TSqlScanner::Classify(std::string& word) {
  if (FSection == stkSelect && win::SameText(word, "DISTINCT")) return stkDistinct;
  if (win::SameText(word, "IS")) {
    if (TakeWords(word, {"NULL"})) return stkIsNull;
    return TakeWords(word, {"NOT", "NULL"}) ? stkIsNotNull : stkValue;
  }
  for (const TKeyword& keyword : kKeywords)
    if (win::SameText(word, keyword.Word) && (keyword.Second.empty() || TakeWords(word, {keyword.Second})))
      return keyword.Kind;
  return FSection == stkFrom ? stkTableName : stkFieldName;
}

/// When exactly these words come next, moves behind them and adds them to `phrase`.
bool TSqlScanner::TakeWords(std::string& phrase, std::initializer_list<std::string_view> words) {
  TSqlScanner ahead = *this;
  std::string longer = phrase;
  for (const std::string_view word : words) {
    const std::string next = ahead.Cut().Text;
    if (!win::SameText(next, word)) return false;
    longer += ' ' + next;
  }
  *this = ahead;
  phrase = std::move(longer);
  return true;
}

}  // namespace kestrune
