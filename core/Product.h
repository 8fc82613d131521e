#pragma once

#include <string_view>

namespace kestrune {

inline constexpr std::string_view szKestruneVersion = "1.97d";
inline constexpr std::string_view szVeluneLibraryName = "Kestrune";
inline constexpr std::string_view szVeluneLibraryShortName = "ZEL";
/// Zero-terminated, as a client library takes it.
inline constexpr char szVeluneLibraryShortAnsiName[] = "ZEL";

}  // namespace kestrune
