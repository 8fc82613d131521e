#include "core/SqlExtractors.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/SqlScanner.h"
#include "core/Util.h"
#include "platform/windows/Collation.h"

namespace kestrune {
namespace {

bool IsBracket(const TSqlToken& token, char bracket) {
  return token.Kind == stkBracket && token.Text.front() == bracket;
}

/// Moves behind the keyword that starts `section`, or to the end.
void SkipTo(TSqlScanner& scanner, TSqlTokenKind section) {
  while (scanner.GetSection() != section && scanner.ScanSQLToken().Kind != stkEnd) {
  }
}

/// Scans on, and answers whether there was another token in `section`.
bool NextIn(TSqlScanner& scanner, TSqlTokenKind section, TSqlToken& token) {
  token = scanner.ScanSQLToken();
  return token.Kind != stkEnd && scanner.GetSection() == section;
}

/// The names that a WITH at the start of the text (after any comments) gives its common table expressions.
/// Moves behind the SELECT that follows them; a text without WITH stays as it is.
std::vector<std::string> SkipCommonTableExpressions(TSqlScanner& scanner) {
  TSqlScanner ahead = scanner;
  TSqlToken first = ahead.ScanSQLToken();
  while (first.Kind == stkComment) first = ahead.ScanSQLToken();
  if (!win::SameText(first.Text, "WITH")) return {};
  std::vector<std::string> names;
  for (;;) {
    const int depth = ahead.GetDepth();
    const TSqlToken token = ahead.ScanSQLToken();
    if (token.Kind == stkEnd || (depth == 0 && token.Kind == stkSelect)) break;
    if (depth > 0 || token.Kind == stkComment || token.Kind == stkBracket) continue;
    if (!win::SameText(token.Text, "RECURSIVE") && !win::SameText(token.Text, "AS"))
      names.push_back(token.Text);
  }
  scanner = ahead;
  return names;
}

/// Moves behind the first FROM that no bracket encloses; false when there is none.
bool SkipToOutermostFrom(TSqlScanner& scanner) {
  for (;;) {
    const int depth = scanner.GetDepth();
    const TSqlTokenKind kind = scanner.ScanSQLToken().Kind;
    if (kind == stkEnd) return false;
    if (kind == stkFrom && depth == 0) return true;
  }
}

}  // namespace

std::string ZelGetTableNameFromSQL(std::string_view sql) {
  TSqlScanner scanner(sql, TSqlBrackets::Apart);
  const std::vector<std::string> commonTables = SkipCommonTableExpressions(scanner);
  if (!SkipToOutermostFrom(scanner)) return {};
  const auto nextCode = [&] {
    TSqlToken token = scanner.ScanSQLToken();
    while (token.Kind == stkComment) token = scanner.ScanSQLToken();
    return token;
  };

  // A name may stand in brackets of its own. Any other bracket holds a derived table or a join, and one after
  // the name a procedure's arguments.
  int brackets = 0;
  TSqlToken token;
  while (NextIn(scanner, stkFrom, token) && token.Kind != stkTableName && token.Kind != stkValue)
    if (IsBracket(token, '(')) ++brackets;
  if (token.Kind != stkTableName && token.Kind != stkValue) return {};
  std::string name = token.Text;
  TSqlToken next = nextCode();
  const bool hasOwner = next.Kind == stkFieldName;
  if (hasOwner) {
    name = next.Text;
    next = nextCode();
  }
  for (; brackets > 0; --brackets, next = nextCode())
    if (!IsBracket(next, ')')) return {};
  if (IsBracket(next, '(')) return {};
  const bool isCommonTable = !hasOwner && std::ranges::any_of(commonTables, [&](const std::string& common) {
    return win::SameText(common, name);
  });
  return isCommonTable ? std::string() : name;
}

std::string ZelGetOrderByFromSQL(std::string_view sql, std::string& directions) {
  std::string names;
  directions.clear();
  bool lacksDirection = false;
  const auto endName = [&](std::string_view direction) {
    if (std::exchange(lacksDirection, false)) ZelConcateEmptyField(directions, ";", direction);
  };

  TSqlScanner scanner(sql);
  SkipTo(scanner, stkOrderBy);
  for (TSqlToken token; NextIn(scanner, stkOrderBy, token);) {
    if (token.Kind == stkDescending) {
      endName("DESC");
    } else if (token.Kind == stkFieldName || token.Kind == stkValue || token.Kind == stkNumber) {
      endName("ASC");
      ZelConcateEmptyField(names, ";", token.Text);
      // An empty token adds no name, so a direction for it would go to the next one.
      lacksDirection = !token.Text.empty();
    }
  }
  endName("ASC");
  return names;
}

std::string ZelGetParamsFromSQL(std::string_view sql) {
  std::string names;
  TSqlScanner scanner(sql);
  for (TSqlToken token = scanner.ScanSQLToken(); token.Kind != stkEnd; token = scanner.ScanSQLToken()) {
    const std::size_t colon = token.Text.find(':');
    if (token.Kind != stkFieldName || colon == std::string::npos) continue;
    const std::string_view name = std::string_view(token.Text).substr(colon + 1);
    ZelConcateEmptyField(names, ";", name.substr(0, name.find_first_of(" ),")));
  }
  return names;
}

}  // namespace kestrune
