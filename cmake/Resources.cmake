# kestrune_add_resources(LAYER file...)
#
# Compiles files of resources/ into a layer: NAME.ext becomes kestrune::resources::kNAME, which
# resources/Resources.h declares. A change to one of them is picked up by the next build.
function(kestrune_add_resources layer)
  set(code "#include \"resources/Resources.h\"\n")
  foreach(file ${ARGN})
    set(path ${PROJECT_SOURCE_DIR}/resources/${file})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
    cmake_path(GET path STEM name)
    file(SIZE ${path} size)
    file(READ ${path} hex HEX)
    string(REGEX REPLACE ".." "\\\\x\\0" escaped ${hex})
    string(APPEND code "constexpr std::string_view kestrune::resources::k${name}{\"${escaped}\", ${size}};\n")
  endforeach()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/Resources.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "${code}" @ONLY)
  target_sources(kestrune_${layer} PRIVATE ${source})
endfunction()
