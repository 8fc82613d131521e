#include "core/SqlExtractors.h"

#include <utility>

#include "core/SqlScanner.h"
#include "core/Util.h"

namespace kestrune {
namespace {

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

}  // namespace

std::string ZelGetTableNameFromSQL(std::string_view sql) {
  TSqlScanner scanner(sql);
  SkipTo(scanner, stkFrom);
  for (TSqlToken token; NextIn(scanner, stkFrom, token);) {
    if (token.Kind != stkTableName && token.Kind != stkValue) continue;
    const TSqlToken next = scanner.ScanSQLToken();
    return next.Kind == stkFieldName ? next.Text : token.Text;
  }
  return {};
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
