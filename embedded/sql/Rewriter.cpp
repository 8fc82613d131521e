#include "embedded/sql/Rewriter.h"

namespace embedded {

void Rewriter::Erase(TokenRange range) {
  for (std::size_t position = range.first; position <= range.last; ++position) Replace(position, "");
}

void Rewriter::Wrap(TokenRange range, std::string_view before, std::string_view after) {
  FEdits[range.first].before.insert(0, before);
  Append(range.last, after);
}

void Rewriter::MakeParameter(std::size_t position, Parameter parameter) {
  Replace(position, "?");
  FEdits[position].parameter = std::move(parameter);
}

Parameter* Rewriter::FindParameter(TokenRange range) {
  std::optional<Parameter>& parameter = FEdits[range.first].parameter;
  return range.first == range.last && parameter ? &*parameter : nullptr;
}

std::string Rewriter::Text(std::size_t end) const {
  std::string text;
  for (std::size_t i = 0; i < end; ++i) {
    const Edit& edit = FEdits[i];
    if (i > 0) text.append(FTokens[i - 1].text.end(), FTokens[i].text.begin());
    // A word that is put in must not run into the one before it.
    const bool touches = i > 0 && FTokens[i - 1].kind == Token::Kind::Word && !text.ends_with(' ');
    if (touches && !edit.before.empty()) text += ' ';
    text += edit.before;
    text += edit.replacement ? *edit.replacement : FTokens[i].text;
    text += edit.after;
  }
  return text;
}

std::vector<Parameter> Rewriter::Parameters(std::size_t end) const {
  std::vector<Parameter> parameters;
  for (const Edit& edit : std::span(FEdits).first(end))
    if (edit.parameter) parameters.push_back(*edit.parameter);
  return parameters;
}

}  // namespace embedded
