#pragma once

/// The SQL Anywhere session and statement.

#include "asa/AsaSession.h"
#include "asa/AsaSql.h"
#include "asa/TimeStamp.h"
#include "core/ZelBase.h"

namespace kestrune::ZelAsa {

/// Lets form files name the unit's components and, inside an IDE, puts them on the palette.
void Register();

}  // namespace kestrune::ZelAsa
