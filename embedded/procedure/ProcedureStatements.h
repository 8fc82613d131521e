#pragma once

/// The statements about procedures. Each parser but the first starts after the statement's first words.

#include "embedded/statement/Statement.h"

namespace embedded {

/// `[host variable =] call name(arguments)`
std::unique_ptr<Statement> ParseCall(TokenReader& reader);
std::unique_ptr<Statement> ParseCreateProcedure(TokenReader& reader);
std::unique_ptr<Statement> ParseDropProcedure(TokenReader& reader);
std::unique_ptr<Statement> ParseReturn(TokenReader& reader);

}  // namespace embedded
