#include "embedded/procedure/BuiltIns.h"

namespace embedded {

std::span<const BuiltIn> BuiltIns() { return {}; }

}  // namespace embedded
