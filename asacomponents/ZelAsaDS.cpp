#include "asacomponents/ZelAsaDS.h"

#include "platform/rtl/Properties.h"

namespace kestrune::ZelAsaDS {

void Register() {
  vcl::RegisterComponents(szVeluneLibraryName, {&TAsaDataset::Class(), &TAsaStoredProc::Class()});
}

}  // namespace kestrune::ZelAsaDS
