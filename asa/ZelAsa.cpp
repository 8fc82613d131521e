#include "asa/ZelAsa.h"

#include "platform/rtl/Properties.h"

namespace kestrune::ZelAsa {

void Register() { vcl::RegisterComponents(szVeluneLibraryName, {&TAsaSession::Class(), &TAsaSQL::Class()}); }

}  // namespace kestrune::ZelAsa
