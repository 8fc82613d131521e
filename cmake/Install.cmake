# What `cmake --install` gives. The libraries find each other and the embedded database beside themselves, so
# the installed tree may be moved.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(include_dir ${CMAKE_INSTALL_INCLUDEDIR}/kestrune)
set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Kestrune)

function(kestrune_install export)
  foreach(target ${ARGN})
    set_target_properties(${target} PROPERTIES INSTALL_RPATH $ORIGIN)
    target_compile_features(${target} INTERFACE cxx_std_20)
  endforeach()
  install(TARGETS ${ARGN} EXPORT ${export} OBJECTS DESTINATION ${CMAKE_INSTALL_LIBDIR}/kestrune
          INCLUDES DESTINATION ${include_dir})
  install(EXPORT ${export} NAMESPACE Kestrune:: DESTINATION ${package_dir})
endfunction()

kestrune_install(KestruneTargets KestrunePlatform ZelPack15 ZelSa15 dbexpzel dbxzel)
if(TARGET KestruneQt)
  kestrune_install(KestruneQtTargets KestruneQt)
endif()
install(TARGETS embedded LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})

install(DIRECTORY platform core dataset design asa asacomponents asadesign DESTINATION ${include_dir}
        FILES_MATCHING PATTERN *.h)
install(FILES dbexpress/dbxzel.h DESTINATION ${include_dir}/dbexpress)

write_basic_package_version_file(KestruneConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES cmake/KestruneConfig.cmake ${PROJECT_BINARY_DIR}/KestruneConfigVersion.cmake
        DESTINATION ${package_dir})
