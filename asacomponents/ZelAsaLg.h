#pragma once

/// The login component and its dialog.

#include "asacomponents/Login.h"
#include "asacomponents/LoginForm.h"

namespace kestrune::ZelAsaLg {

/// Puts `TAsaLogin` on the palette.
void Register();

}  // namespace kestrune::ZelAsaLg
