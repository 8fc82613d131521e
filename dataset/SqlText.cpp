#include "dataset/SqlText.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "core/SqlScanner.h"
#include "dataset/Params.h"
#include "platform/rtl/Text.h"
#include "platform/windows/Collation.h"

namespace kestrune {
namespace {

constexpr std::string_view kNameEnds = " \r\n),;";

bool IsQuote(char c) { return c == '\'' || c == '"'; }

/// The length of the literal or quoted name at the start of `text`; 0 when there is none.
std::size_t QuotedLength(std::string_view text) {
  return IsQuote(text[0]) ? std::min(text.find(text[0], 1), text.size() - 1) + 1 : 0;
}

std::string_view Unquoted(std::string_view name) {
  if (name.empty() || !IsQuote(name[0])) return name;
  for (const char quote : {'\'', '"'}) {
    if (name.starts_with(quote)) name.remove_prefix(1);
    if (name.ends_with(quote)) name.remove_suffix(1);
  }
  return name;
}

/// How far the name at the start of `text` runs before it ends or a comment begins.
std::size_t NameLengthOutsideComments(std::string_view text) {
  std::string_view rest = text;
  while (!rest.empty() && kNameEnds.find(rest[0]) == std::string_view::npos && CommentLength(rest) == 0)
    rest.remove_prefix(std::max<std::size_t>(QuotedLength(rest), 1));
  return text.size() - rest.size();
}

bool IsWordCharacter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return std::isalnum(byte) || c == '_' || byte >= 0x80;
}

/// The words, quoted texts and signs that stand outside all brackets, and the outermost brackets themselves.
std::vector<std::string_view> OutermostTokens(std::string_view sql) {
  std::vector<std::string_view> tokens;
  for (int depth = 0; !sql.empty();) {
    const std::size_t comment = CommentLength(sql);
    const std::size_t word = std::ranges::find_if_not(sql, IsWordCharacter) - sql.begin();
    const std::string_view token =
        sql.substr(0, std::max<std::size_t>({comment, word, QuotedLength(sql), 1}));
    sql.remove_prefix(token.size());
    depth -= token == ")";
    if (depth == 0 && comment == 0 && !vcl::Trim(token).empty()) tokens.push_back(token);
    depth += token == "(";
  }
  return tokens;
}

}  // namespace

std::string_view TrimSQL(std::string_view sql) {
  sql = vcl::TrimRight(sql);
  while (sql.ends_with(';')) sql.remove_suffix(1);
  return sql;
}

void CreateParams(TVeluneParams* params, std::string& sql) {
  std::size_t end = std::min(sql.find('\0'), sql.size());
  for (std::size_t position = 0; position < end; ++position) {
    const std::string_view rest = std::string_view(sql).substr(position, end - position);
    if (const std::size_t skipped = std::max(QuotedLength(rest), CommentLength(rest))) {
      position += skipped - 1;
    } else if (rest.starts_with("::")) {
      sql.erase(position, 1);
      --end;
    } else if (rest[0] == ':') {
      // A comment doesn't end a name, but the scan goes on at its start, so that it is seen as one.
      const std::string_view text = rest.substr(1);
      const std::size_t length = NameLengthOutsideComments(text);
      if (params) params->CreateParam(Unquoted(text.substr(0, text.find_first_of(kNameEnds, length))));
      position += length;
    }
  }
}

bool IsSortedBy(std::string_view sql, std::string_view column, bool descending) {
  const std::vector<std::string_view> tokens = OutermostTokens(sql);
  auto token = tokens.begin();
  const auto take = [&](std::string_view word) {
    const bool found = token != tokens.end() && win::SameText(*token, word);
    token += found;
    return found;
  };

  while (!(take("order") && take("by"))) {
    // The halves of a union may fill one column with values that don't sort alike.
    if (token == tokens.end() || take("union")) return false;
    ++token;
  }
  if (!take(column) && !take(vcl::QuotedStr(column, '"'))) return false;
  if (descending && !take("desc")) return false;
  if (!descending) take("asc");
  return token == tokens.end() || take(",") || take("limit") || take("for");
}

TOwnedName SplitOwner(std::string_view name) {
  const std::size_t point = name.find('.');
  if (point == std::string_view::npos) return {.Name = std::string(name)};
  return {std::string(vcl::Trim(name.substr(0, point))), std::string(name.substr(point + 1))};
}

}  // namespace kestrune
