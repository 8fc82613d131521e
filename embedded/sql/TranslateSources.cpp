/// The "from" clause.

#include <algorithm>

#include "embedded/sql/Translator.h"

namespace embedded {
namespace {

// `Alias` refuses these words too, so that in `a left join b` the `left` does not become the name
// of `a`.
constexpr std::string_view kJoinWords = "natural left right full outer inner cross";

}  // namespace

// Appends the clause's sources to the scope from left to right. It calls itself through
// `OneSource` for a parenthesized join, so the scope may already hold sources that belong to the
// level outside.
void Translator::Sources(Scope& scope) {
  const Nesting nesting(FDepth);
  // In `a, (b right join c on ...)` the inner call starts at 1, so its join makes `b` nullable and
  // leaves `a` alone.
  const std::size_t start = scope.sources.size();
  OneSource(scope);
  while (FReader.Peek().IsAny(", join") || FReader.Peek().IsAny(kJoinWords)) {
    bool natural = false;
    bool keepsLeft = false;
    bool keepsRight = false;
    for (; FReader.Peek().IsAny(kJoinWords); FReader.Next()) {
      natural |= FReader.Peek().Is("natural");
      // A left join keeps unmatched rows of the left side, which puts nulls into the right side; a
      // full join does both.
      keepsLeft |= FReader.Peek().IsAny("left full");
      keepsRight |= FReader.Peek().IsAny("right full");
    }
    if (!FReader.Accept(",")) FReader.Expect("join");
    const std::size_t firstJoined = scope.sources.size();
    OneSource(scope);
    JoinCondition(scope, firstJoined, natural);
    // Done after the condition, which still sees the rows before nulls are filled in. In `a left
    // join b ... right join c ...`, the first join marks `b`, the second marks `a` and `b`, and
    // `c` stays as declared.
    for (std::size_t i = start; i < scope.sources.size(); ++i)
      if (i < firstJoined ? keepsRight : keepsLeft) scope.sources[i].AllowNulls();
  }
}

void Translator::OneSource(Scope& scope) {
  Source source;
  if (FReader.Accept("(")) {
    if (AtQuery()) {
      // The subquery gets the outer scope and not this one, since it cannot see the sources beside
      // it.
      source = Source::Of("", Query(scope.outer).columns);
    } else {
      Sources(scope);
      // The last source is taken off again so that an alias after the parenthesis, as in `(t) x`,
      // can rename it. It goes back to the same place at the end.
      source = std::move(scope.sources.back());
      scope.sources.pop_back();
    }
    FReader.Expect(")");
  } else {
    const std::string name = FReader.Peek().Unquoted();
    // Searched from the back, so that an inner common table hides an outer one of the same name. A
    // name with a dot after it is never a common table.
    const auto common = std::find_if(FCommonTables.rbegin(), FCommonTables.rend(),
                                     [&](const Source& table) { return SameName(table.name, name); });
    if (common != FCommonTables.rend() && !FReader.Peek(1).Is(".")) {
      // A copy, because the alias and any outer join affect this use alone.
      source = *common;
      FReader.Next();
    } else {
      source = TableName();
    }
    // Arguments of a table-valued function, such as `json_each(a.list)`. They may draw on the
    // sources before it, which are already in the scope.
    if (FReader.Accept("(")) {
      Expressions(scope);
      FReader.Expect(")");
    }
  }
  // SQLite would take "key" for an alias, and pair every row with every row.
  if (FReader.Peek().Is("key") && (FReader.Peek(1).Is("join") || FReader.Peek(1).IsAny(kJoinWords)))
    throw Error(Code::NotSupported, "There is no key join; write join ... on");
  source.name = Alias().value_or(source.name);
  if (FReader.Accept("indexed by")) FReader.ExpectName();
  FReader.Accept("not indexed");
  scope.sources.push_back(std::move(source));
}

void Translator::JoinCondition(Scope& scope, std::size_t firstJoined, bool natural) {
  // In an insert from a select, `on conflict` belongs to the insert and is no join condition.
  if (!FReader.Peek(1).Is("conflict") && FReader.Accept("on")) Expression(scope);
  std::vector<std::string> shared;
  if (FReader.Accept("using")) shared = NameList();
  // A natural join is handled as a `using` with all the left side's names; those that the right
  // side lacks fall away below. `ResultColumns` later leaves the joined ones out of a bare `*`.
  if (natural)
    for (const Source& left : std::span(scope.sources).first(firstJoined))
      for (const Column& column : left.columns) shared.push_back(column.name);
  for (Source& right : std::span(scope.sources).subspan(firstJoined))
    for (const std::string& name : shared)
      if (const Column* column = right.Find(name)) right.joined.push_back(column->name);
}

std::optional<std::string> Translator::Alias() {
  if (FReader.Accept("as")) return FReader.ExpectName();
  const Token& next = FReader.Peek();
  if (!next.IsName() && next.kind != Token::Kind::String) return std::nullopt;
  // Without `as`, a word that can open the next clause is not taken for an alias; after `as`, no
  // such test is made.
  if (next.IsAny(kAfterSelectList) || next.IsAny(kJoinWords) || next.IsAny("join using indexed not set"))
    return std::nullopt;
  return FReader.ExpectName();
}

}  // namespace embedded
