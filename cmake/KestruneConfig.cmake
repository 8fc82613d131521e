# find_package(Kestrune) gives Kestrune::ZelSa15, ZelPack15, KestrunePlatform, dbexpzel and dbxzel.
# With COMPONENTS Qt it also gives Kestrune::KestruneQt, which shows the dialogs.

include(${CMAKE_CURRENT_LIST_DIR}/KestruneTargets.cmake)

if("Qt" IN_LIST Kestrune_FIND_COMPONENTS)
  if(NOT EXISTS ${CMAKE_CURRENT_LIST_DIR}/KestruneQtTargets.cmake)
    set(Kestrune_FOUND FALSE)
    set(Kestrune_NOT_FOUND_MESSAGE "This Kestrune was built without Qt")
    return()
  endif()
  include(CMakeFindDependencyMacro)
  find_dependency(Qt6 COMPONENTS Widgets)
  include(${CMAKE_CURRENT_LIST_DIR}/KestruneQtTargets.cmake)
endif()
