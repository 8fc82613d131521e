#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kestrune {

enum TSqlTokenKind : std::uint8_t {
  stkUnknown,
  stkTableName,  ///< A word in the FROM section, or any name before a point.
  stkFieldName,  ///< Any other word, or a name after a point.
  stkAscending,
  stkDescending,
  // The sections.
  stkSelect,
  stkFrom,
  stkWhere,
  stkGroupBy,
  stkHaving,
  stkUnion,
  stkPlan,
  stkOrderBy,
  stkForUpdate,
  // The rest.
  stkEnd,
  stkPredicate,
  stkValue,  ///< A quoted text without its quotes, NULL, or a lone IS.
  stkIsNull,
  stkIsNotNull,
  stkLike,
  stkAnd,
  stkOr,
  stkNumber,
  stkAllFields,
  stkComment,
  stkDistinct,
  stkAssign,
  stkBracket,  ///< A round bracket, where brackets stand apart.
};

/// How a scanner takes round brackets: as characters of the word that holds them, or as tokens of their own,
/// which end the word before them.
enum class TSqlBrackets : std::uint8_t { InWords, Apart };

struct TSqlToken {
  TSqlTokenKind Kind;
  std::string Text;
};

/// The length of the comment at the start of `text`; 0 when there is none.
std::size_t CommentLength(std::string_view text);

/// A forgiving scanner that cuts SQL text into tokens and knows in which clause they stand. It is no parser:
/// it takes any text, and operators inside a word are a part of it, as are brackets unless they stand apart.
/// The text must outlive it. Names may be quoted as "name", `name` or [name].
class TSqlScanner {
 public:
  explicit TSqlScanner(std::string_view sql, TSqlBrackets brackets = TSqlBrackets::InWords)
      : FRest(sql.substr(0, sql.find('\0'))), FBrackets(brackets) {}

  TSqlToken ScanSQLToken();

  /// The last section keyword scanned; `stkUnknown` before the first.
  TSqlTokenKind GetSection() const { return FSection; }
  /// How many round brackets outside quotes and comments are open behind the last token. A closing bracket
  /// without an opening one counts for nothing.
  int GetDepth() const { return FDepth; }

 private:
  /// A word that may be a keyword comes as `stkUnknown`.
  TSqlToken Cut();
  TSqlToken Take(TSqlTokenKind kind, std::size_t length);
  TSqlTokenKind Classify(std::string& word);
  bool TakeWords(std::string& phrase, std::initializer_list<std::string_view> words);
  void CountBrackets(std::string_view code);

  std::string_view FRest;
  TSqlBrackets FBrackets;
  TSqlTokenKind FSection = stkUnknown;
  int FDepth = 0;
};

}  // namespace kestrune
