/*
 * Parses the statements that act on variables or on the connection, and wraps each in a command
 * for later. The work is split in two: syntax is checked and expressions are prepared while
 * parsing, whereas variables are looked up and values computed at each run, through the
 * `Execution` passed in. A parser consumes its part of the reader before it returns, and the
 * lambda owns what it captured. Those that evaluate expressions are mutable, because evaluation
 * may change the prepared expression.
 */
#include "embedded/statement/Commands.h"

#include "embedded/statement/Query.h"
#include "embedded/values/Convert.h"

namespace embedded {
namespace {

/// In `set name = name || more`, the expression `more` when that is a single token.
std::optional<Expression> AppendedPart(TokenReader reader, std::string_view name) {
  // The reader is a copy, so looking ahead does not move the caller's. Exactly one token may
  // follow: `s || t` qualifies, while `s || t || u` gives none and is evaluated as a whole.
  if (!reader.Peek().IsName() || !SameName(reader.Next().Unquoted(), name) || !reader.Accept("||") ||
      !reader.Peek(1).IsEnd())
    return std::nullopt;
  return Expression(reader, "");
}

// The type is optional and defaults to info. An unknown one is not consumed, so the caller's
// `Expect("to client")` stumbles over it.
esql::MessageType ParseMessageType(TokenReader& reader) {
  if (reader.Accept("type warning")) return esql::MessageType::Warning;
  if (reader.Accept("type action")) return esql::MessageType::Action;
  if (reader.Accept("type status")) return esql::MessageType::Status;
  reader.Accept("type info");
  return esql::MessageType::Info;
}

void AcceptTransaction(TokenReader& reader) {
  if (reader.Peek().IsAny("work transaction")) reader.Next();
}

}  // namespace

DataType ParseType(TokenReader& reader, std::string_view ends) {
  const std::string_view declared = SourceOf(reader.TakeUntil(ends));
  // Catches a missing type, as when the statement ends right after the name.
  if (declared.empty()) reader.Fail();
  const DataType type = DataType::Parse(declared);
  // `Any` here means that the declared name matched no known type.
  if (type.Is(Family::Any)) throw Error(Code::NotFound, "no such type: " + std::string(declared));
  return type;
}

std::unique_ptr<Statement> ParseCreateVariable(TokenReader& reader) {
  const std::string name = reader.ExpectName();
  // Stops before `default` or `=`, so an initial value stays in the reader for the caller.
  return MakeCommand([name, type = ParseType(reader, "default = ;")](const Execution& execution) {
    execution.variables.GetOutermost().Create(name, type);
  });
}

std::unique_ptr<Statement> ParseDropVariable(TokenReader& reader) {
  return MakeCommand([name = reader.ExpectName()](const Execution& execution) {
    execution.variables.GetOutermost().Drop(name);
  });
}

std::unique_ptr<Statement> ParseSet(TokenReader& reader) {
  const std::string name = reader.ExpectName();
  reader.Expect("=");
  std::optional<Expression> part = AppendedPart(reader, name);
  // Both forms are prepared, because the variable's type, which decides between them, is known
  // only at the run.
  return MakeCommand(
      [name, more = std::move(part), value = Expression(reader, ";")](const Execution& execution) mutable {
        Variable& variable = execution.variables.Get(name);
        // Appending evaluates just the new part, so a loop that builds a long text does not
        // compute the whole of it anew each time. A variable of another type, or with a declared
        // length, is assigned the full value.
        if (more && variable.type.IsLong() && variable.type.length == 0)
          variable.Append(more->Evaluate(execution).Get());
        else
          variable.Assign(value.Evaluate(execution).Get());
      });
}

std::unique_ptr<Statement> ParseMessage(TokenReader& reader) {
  std::vector<Expression> expressions;
  do expressions.emplace_back(reader, ", type to");
  while (reader.Accept(","));
  const esql::MessageType type = ParseMessageType(reader);
  reader.Expect("to client");
  return MakeCommand([parts = std::move(expressions), type](const Execution& execution) mutable {
    std::string text;
    std::string buffer;
    // The parts are joined with nothing between them: `'a', 1` is sent as `a1`.
    for (Expression& part : parts) text += ToText(part.Evaluate(execution).Get(), buffer);
    execution.connection.SendMessage(text, type);
  });
}

std::unique_ptr<Statement> ParseDelay(TokenReader& reader) {
  return MakeCommand([delay = Expression(reader, ";")](const Execution& execution) mutable {
    // Only the time of day counts: '00:00:05' waits five seconds, and a date before it is ignored.
    execution.connection.Sleep(ToMoment(delay.Evaluate(execution).Get()).time);
  });
}

std::unique_ptr<Statement> ParseGrantConnect(TokenReader& reader) {
  // The usual syntax error would quote a part of the password.
  const Token& user = reader.Peek();
  // The tokens are looked at by position without moving the reader: name 0, `identified` 1, `by`
  // 2, password 3, end 4.
  const Token& password = reader.Peek(3);
  const auto isText = [](const Token& token) { return token.IsName() || token.kind == Token::Kind::String; };
  if (!isText(user) || !reader.Peek(1).Is("identified") || !reader.Peek(2).Is("by") ||
      !(isText(password) || password.kind == Token::Kind::Number) || !reader.Peek(4).IsEnd())
    throw Error(Code::Syntax, "Syntax error: write grant connect to NAME identified by 'PASSWORD'");
  // Moves past the tokens checked above, so that the caller finds the statement fully read.
  reader.TakeRest();
  return MakeCommand([login = Login{user.Unquoted(), password.Unquoted()}](const Execution& execution) {
    execution.Change([&] { execution.connection.GrantConnect(login); });
  });
}

std::unique_ptr<Statement> ParseBegin(TokenReader& reader) {
  // The three kinds are accepted but make no difference: each begins a write transaction.
  if (reader.Peek().IsAny("deferred immediate exclusive")) reader.Next();
  AcceptTransaction(reader);
  return MakeCommand([](const Execution& execution) { execution.connection.BeginWrite(); });
}

std::unique_ptr<Statement> ParseCommit(TokenReader& reader) {
  AcceptTransaction(reader);
  return MakeCommand([](const Execution& execution) { execution.connection.Commit(); });
}

std::unique_ptr<Statement> ParseRollback(TokenReader& reader) {
  // Must come before the test for `to`, since `rollback transaction to s` is valid too. When null
  // is returned, the reader has already moved past that word.
  AcceptTransaction(reader);
  if (reader.Peek().Is("to")) return nullptr;
  return MakeCommand([](const Execution& execution) { execution.connection.Rollback(); });
}

}  // namespace embedded
