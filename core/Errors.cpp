#include "core/Errors.h"

namespace kestrune {

void ZelDummyProc() { throw EVeluneException(ZEL_ERR_LIB_WRONG); }

int ZelDummyProcNoExcept() { return 0; }

void ZelApplicationHandleException(vcl::TObject* sender) noexcept { vcl::ApplicationHandleException(sender); }

}  // namespace kestrune
