# find_package(Kestrune) gives Kestrune::ZelSa15, ZelPack15, KestrunePlatform, dbexpzel and dbxzel.
# With COMPONENTS Qt it also gives Kestrune::KestruneQt, which shows the dialogs.

include(${CMAKE_CURRENT_LIST_DIR}/KestruneTargets.cmake)

if("Qt" IN_LIST Kestrune_FIND_COMPONENTS)
  include(CMakeFindDependencyMacro)
  find_dependency(Qt6 COMPONENTS Widgets)
  include(${CMAKE_CURRENT_LIST_DIR}/KestruneQtTargets.cmake)
endif()
