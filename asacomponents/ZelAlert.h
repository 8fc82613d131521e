#pragma once

/// Alerts: messages that connections to a database send to each other.

#include "asa/ZelAsa.h"
#include "asacomponents/Alert.h"
#include "asacomponents/AlertProcedures.h"
#include "platform/rtl/Thread.h"

namespace kestrune::ZelAlert {

/// Lets form files name the unit's component and, inside an IDE, puts it on the palette.
void Register();

}  // namespace kestrune::ZelAlert
