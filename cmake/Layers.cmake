# kestrune_optimise_whole(TARGET...)
#
# Lets a release build inline across the files of a library: a row passes through many small functions.
function(kestrune_optimise_whole)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set_target_properties(${ARGN} PROPERTIES INTERPROCEDURAL_OPTIMIZATION_RELEASE ON)
  endif()
endfunction()

# kestrune_add_layer(NAME PACKAGE package [USES package...] SOURCES file...)
#
# Compiles one folder into the object library kestrune_NAME and puts it into a shared library, the package.
# The driver and the embedded database take their own copies of a layer from the same objects.
function(kestrune_add_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PACKAGE" "USES;SOURCES")
  add_library(kestrune_${name} OBJECT ${arg_SOURCES})
  if(NOT TARGET ${arg_PACKAGE})
    add_library(${arg_PACKAGE} SHARED)
    target_link_options(${arg_PACKAGE} PRIVATE LINKER:--no-undefined LINKER:-Bsymbolic-functions)
  endif()
  target_link_libraries(${arg_PACKAGE} PRIVATE $<BUILD_INTERFACE:kestrune_${name}> PUBLIC ${arg_USES})
  kestrune_optimise_whole(kestrune_${name} ${arg_PACKAGE})
endfunction()

# kestrune_export_only(TARGET pattern...)
#
# Hides every symbol of a library but the named C functions, so that its copies of the layers never meet
# those of the packages in the same process.
function(kestrune_export_only target)
  list(JOIN ARGN "; " names)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports)
  file(CONFIGURE OUTPUT ${script} CONTENT "{ global: ${names}; local: *; };\n")
  target_link_options(${target} PRIVATE LINKER:--version-script=${script} LINKER:--no-undefined)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
endfunction()
